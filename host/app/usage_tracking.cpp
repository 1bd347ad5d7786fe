#include "host/app/usage_tracking.h"

#include <fstream>
#include <system_error>

#include "host/app/product_identity.h"
#include "platform/known_folders.h"
#include "tracking/vadi.h"

namespace VL::ORA::APP {

namespace fs = std::filesystem;

namespace {

bool g_started = false;

// The client's file mode for the user data file.
constexpr int kUserDataFileMode = 2;

}  // namespace

fs::path userDataFilePath()
{
    return VL::GP::getLocalAppDataMakerFolder() / kProductName / "UserData.json";
}

void startUsageTracking(VL::UIA::Application& application)
{
    (void)application;
    if (g_started)
        return;
    fs::path path;
    try {
        path = userDataFilePath();
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            fs::create_directories(path.parent_path(), ec);
            std::ofstream create(path, std::ios::binary | std::ios::app);
        }
    } catch (const std::exception&) {
        // Without a home folder there is no user data file; the client runs
        // without one.
    }
    vl::vadi::setUserDataFile(path, kUserDataFileMode);
    registerUsageProviders();
    vl::vadi::setSwitches(false, false);
    vl::vadi::Version version;
    version.major = kProductVersionMajor;
    version.minor = kProductVersionMinor;
    version.patch = kProductVersionPatch;
    version.flag = 0;
    vl::vadi::start(kProductName, version, 0, 1);
    g_started = true;
}

void stopUsageTracking()
{
    if (!g_started)
        return;
    vl::vadi::stop();
    g_started = false;
}

bool usageTrackingStarted()
{
    return g_started;
}

void registerUsageProviders()
{
    // The providers describe the rack, the host, the audio set-up and the
    // user interface; they are added here with the usage statistics.
}

}  // namespace VL::ORA::APP
