// plexitonetables: fills the tone-stack tables of the modified Plexi head
// (the "Ruz Ozez" / "Vazo Zivo" pair) and writes them as C++ constants.
//
//   plexitonetables <output.cpp>
//
// Each table holds one quantity of the tone network (a pole frequency, a
// branch gain, the shape coefficient or the normaliser) over an 11 x 11
// grid: row = Bass step 0..10, column = Mid step 0..10. The measured
// values are the four corners, the centre row (Bass 5) and the centre
// column (Mid 5); they are kept exactly, written as the text they are
// given in.
//
// The rest comes from the network's pot model. The two pots load the
// network independently to first order: a pole or gain is the product of
// a Bass factor and a Mid factor, read off the centre column and centre
// row (q(i, j) = row(j) x column(i) / centre). Where both pots are away
// from the centre, they interact (the Mid pot sits in series with the
// Bass pot's lower leg): that interaction is zero on the centre cross and
// grows with both pots' travel from it, its size in each quadrant fixed
// by the quadrant's measured corner. Positive quantities are modelled in
// the log domain (products and interaction factors), the signed branch
// gain of table 2 linearly (sums and interaction terms), and table 5's
// negative gains as log-magnitudes with their sign.
//
// The tables are checked before anything is written: every entry filled
// and finite; every entry positive in the frequency, coefficient and
// normaliser tables and in Z, negative in table 5 and non-zero in table 2
// (its one measured negative corner makes it signed); the cross's shared
// centre consistent. Any miss is printed naming the table and the entry,
// nothing is written and the program fails, so the build stops. The
// output is the same byte for byte on every run; it is written to a
// temporary file beside the target and renamed over it.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSteps = 11;
constexpr int kCentre = 5;
constexpr int kTables = 9;

enum class Domain { Positive, Negative, Signed };

struct Measured {
  const char* corners[4];      // [0][0], [0][10], [10][0], [10][10]
  const char* centre;          // [5][5]
  const char* row[kSteps];     // Bass 5, Mid 0..10
  const char* column[kSteps];  // Mid 5, Bass 0..10
  Domain domain;
};

// clang-format off
const Measured kMeasured[kTables] = {
  {{"87.3071", "61.7354", "25.9565", "24.4997"}, "46.2493",
   {"55", "55", "55", "48.9994", "46.2493", "46.2493", "46.2493", "46.2493", "46.2493", "46.2493", "46.2493"},
   {"73.4162", "73.4162", "62.8145", "55", "51.9131", "46.2493", "29.1352", "25.9565", "25.9565", "25.9565", "25.9565"},
   Domain::Positive},
  {{"783.991", "932.328", "277.183", "146.832"}, "277.183",
   {"349.228", "311.127", "311.127", "302.27", "293.665", "277.183", "277.183", "246.942", "246.942", "233.082", "233.082"},
   {"932.328", "739.989", "523.251", "391.995", "293.665", "277.183", "201.741", "195.998", "190.418", "190.418", "195.998"},
   Domain::Positive},
  {{"56.544", "-0.00573993", "143.544", "0.768072"}, "1.1752",
   {"115.145", "28.8538", "4.88844", "2.54813", "1.69153", "1.1752", "0.862087", "0.737801", "0.584893", "0.531087", "0.539927"},
   {"0.31069", "0.388353", "0.650061", "0.894524", "1.0773", "1.1752", "1.58523", "1.61517", "1.64545", "1.67609", "1.64545"},
   Domain::Signed},
  {{"43.6535", "75.5675", "19.4454", "16.3516"}, "43.6535",
   {"38.8909", "32.7032", "38.8909", "43.6535", "43.6535", "43.6535", "43.6535", "43.6535", "43.6535", "43.6535", "43.6535"},
   {"77.7817", "69.2957", "61.7354", "61.7354", "51.9131", "43.6535", "23.1247", "19.4454", "16.3516", "16.3516", "16.3516"},
   Domain::Positive},
  {{"466.164", "466.164", "146.832", "146.832"}, "146.832",
   {"146.832", "146.832", "146.832", "146.832", "146.832", "146.832", "146.832", "146.832", "146.832", "146.832", "146.832"},
   {"466.164", "415.305", "311.127", "233.082", "174.614", "146.832", "146.832", "146.832", "146.832", "146.832", "146.832"},
   Domain::Positive},
  {{"-0.800474", "-0.475193", "-0.108749", "-0.139006"}, "-0.316088",
   {"-0.437659", "-0.498813", "-0.376265", "-0.331656", "-0.354346", "-0.316088", "-0.316088", "-0.283857", "-0.283857", "-0.25869", "-0.25869"},
   {"-0.553316", "-0.553316", "-0.42456", "-0.354346", "-0.339307", "-0.316088", "-0.168236", "-0.139006", "-0.139006", "-0.139006", "-0.139006"},
   Domain::Negative},
  {{"718.923", "718.923", "718.923", "538.584"}, "633.131",
   {"718.923", "698.456", "678.573", "663.074", "659.255", "633.131", "615.107", "615.107", "615.107", "608.042", "608.042"},
   {"718.923", "678.573", "698.456", "678.573", "659.255", "633.131", "597.596", "597.596", "597.596", "597.596", "597.596"},
   Domain::Positive},
  {{"0.248313", "0.57544", "0.1", "0.462381"}, "0.371535",
   {"0.128825", "0.151356", "0.211349", "0.27227", "0.31989", "0.371535", "0.412098", "0.44157", "0.473151", "0.49545", "0.49545"},
   {"0.512861", "0.489779", "0.421697", "0.398107", "0.380189", "0.371535", "0.346737", "0.346737", "0.342768", "0.342768", "0.342768"},
   Domain::Positive},
  {{"0.25", "0.22", "0.25", "0.21"}, "0.22",
   {"0.25", "0.24", "0.23", "0.22", "0.22", "0.22", "0.22", "0.21", "0.21", "0.21", "0.21"},
   {"0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22"},
   Domain::Positive},
};
const char* const kMeasuredZ[kSteps] = {"0.005309", "0.021135", "0.108393", "0.177828", "0.231739", "0.290068",
                                        "0.342768", "0.375837", "0.412098", "0.436516", "0.43401"};
// clang-format on

double number(const char* text) { return std::strtod(text, nullptr); }

// The network quantity in the model's domain and back.
double toModel(double v, Domain d) {
  switch (d) {
    case Domain::Positive:
      return std::log(v);
    case Domain::Negative:
      return std::log(-v);
    case Domain::Signed:
      return v;
  }
  return v;
}
double fromModel(double u, Domain d) {
  switch (d) {
    case Domain::Positive:
      return std::exp(u);
    case Domain::Negative:
      return -std::exp(u);
    case Domain::Signed:
      return u;
  }
  return u;
}

// A pot's travel from the centre step toward the quadrant's end, 0..1.
double travel(int step) { return std::fabs(double(step - kCentre)) / double(kCentre); }

struct Table {
  double value[kSteps][kSteps];
  std::string text[kSteps][kSteps];  // the measured text, or empty
};

struct Findings {
  int misses = 0;
  void miss(const char* what, int table, int i, int j, double v) {
    std::fprintf(stderr, "plexitonetables: table %d [%d][%d] %s (%g)\n", table, i, j, what, v);
    ++misses;
  }
};

void fill(const Measured& m, Table& t, Findings& findings, int index) {
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      t.value[i][j] = std::nan("");
      t.text[i][j].clear();
    }
  const double centre = toModel(number(m.centre), m.domain);
  double row[kSteps], column[kSteps];
  for (int k = 0; k < kSteps; ++k) {
    row[k] = toModel(number(m.row[k]), m.domain);
    column[k] = toModel(number(m.column[k]), m.domain);
  }
  if (number(m.row[kCentre]) != number(m.centre) || number(m.column[kCentre]) != number(m.centre))
    findings.miss("centre row, column and centre disagree", index, kCentre, kCentre, number(m.centre));

  // The independent pots, then each quadrant's interaction fixed by its corner.
  const int ends[2] = {0, kSteps - 1};
  double interaction[2][2];
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      const double corner = toModel(number(m.corners[a * 2 + b]), m.domain);
      interaction[a][b] = corner - (row[ends[b]] + column[ends[a]] - centre);
    }
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const int a = i > kCentre ? 1 : 0, b = j > kCentre ? 1 : 0;
      const double u = row[j] + column[i] - centre + interaction[a][b] * travel(i) * travel(j);
      t.value[i][j] = fromModel(u, m.domain);
    }
  // The measured values, exactly as given.
  for (int k = 0; k < kSteps; ++k) {
    t.text[kCentre][k] = m.row[k];
    t.value[kCentre][k] = number(m.row[k]);
    t.text[k][kCentre] = m.column[k];
    t.value[k][kCentre] = number(m.column[k]);
  }
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      t.text[ends[a]][ends[b]] = m.corners[a * 2 + b];
      t.value[ends[a]][ends[b]] = number(m.corners[a * 2 + b]);
    }

  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const double v = t.value[i][j];
      if (!std::isfinite(v)) {
        findings.miss("missed or not finite", index, i, j, v);
        continue;
      }
      const float f = float(v);
      if (!std::isfinite(f)) findings.miss("outside the float range", index, i, j, v);
      if (m.domain == Domain::Positive && !(f > 0.0f)) findings.miss("not positive", index, i, j, v);
      if (m.domain == Domain::Negative && !(f < 0.0f)) findings.miss("not negative", index, i, j, v);
      if (m.domain == Domain::Signed && f == 0.0f) findings.miss("zero", index, i, j, v);
    }
}

std::string literal(const Table& t, int i, int j) {
  if (!t.text[i][j].empty()) {
    std::string s = t.text[i][j];
    if (s.find('.') == std::string::npos) s += ".0";
    return s + "f";
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.9gf", float(t.value[i][j]));
  std::string s = buffer;
  if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s.insert(s.size() - 1, ".0");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: plexitonetables <output.cpp>\n");
    return 2;
  }
  Findings findings;
  static Table tables[kTables];
  for (int k = 0; k < kTables; ++k) fill(kMeasured[k], tables[k], findings, k);
  for (int k = 0; k < kSteps; ++k) {
    const double z = number(kMeasuredZ[k]);
    if (!std::isfinite(z) || !(z > 0.0)) findings.miss("Z not finite and positive", 9, 0, k, z);
  }
  if (findings.misses > 0) {
    std::fprintf(stderr, "plexitonetables: %d entries missed; nothing written\n", findings.misses);
    return 1;
  }

  const std::string target = argv[1];
  const std::string temporary = target + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "plexitonetables: cannot write %s\n", temporary.c_str());
    return 1;
  }
  std::fprintf(
      out,
      "// Generated by tools/plexitonetables: the modified Plexi head's tone-stack\n"
      "// tables. Do not edit.\n\n"
      "#include \"dsp/coefficients/mod_plexi_tone_tables.h\"\n\n"
      "namespace VL::DSP {\n\n"
      "// clang-format off\n"
      "const float kModPlexiToneTables[kModPlexiToneTableCount][kModPlexiToneSteps][kModPlexiToneSteps] = {\n");
  for (int k = 0; k < kTables; ++k) {
    std::fprintf(out, "  {  // table %d\n", k);
    for (int i = 0; i < kSteps; ++i) {
      std::fprintf(out, "    {");
      for (int j = 0; j < kSteps; ++j)
        std::fprintf(out, "%s%s", literal(tables[k], i, j).c_str(), j + 1 < kSteps ? ", " : "");
      std::fprintf(out, "},\n");
    }
    std::fprintf(out, "  },\n");
  }
  std::fprintf(out, "};\n\nconst float kModPlexiToneZ[kModPlexiToneSteps] = {");
  for (int k = 0; k < kSteps; ++k) std::fprintf(out, "%sf%s", kMeasuredZ[k], k + 1 < kSteps ? ", " : "");
  std::fprintf(out, "};\n// clang-format on\n\n}  // namespace VL::DSP\n");
  if (std::fclose(out) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "plexitonetables: cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}
