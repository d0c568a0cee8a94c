#pragma once
// Everything of the timeline model in one include.
#include "timeline/gain_rational.h"
#include "timeline/host_records.h"
#include "timeline/lists.h"
#include "timeline/progress_dlg.h"
#include "timeline/vary_values.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"
