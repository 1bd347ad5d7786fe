#pragma once

// The stage curves the two non-master-volume heads add to the lead
// amplifier's: the "Plex" second triode into its cathode follower and the
// "Ravirire" two gain triodes. Their splitter and power curves are the lead
// amplifier's (jcm_curves.h), shared by name.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// PlexiA1BtoK2B, BassmanBright1toV11, BassmanV11toV28.
std::vector<CurveDefinition> plexiCurveDefinitions();

// The tables the models build from them, in the same order.
std::vector<TableCheck> plexiTableChecks();

}  // namespace StageCurves
