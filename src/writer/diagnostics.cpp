/*
 * Formats a failed toolkit call for the diagnostic log, pairing the call's name and status with
 * the toolkit's expanded error text.
 */
#include "writer/diagnostics.h"

#include "audio/diag_log.h"
#include "effects/effect_text.h"

namespace omfx {

std::string ExpandedErrorText(omfHdl_t file, omfErr_t status) {
    // Zeroed, so the text stays terminated even when the toolkit writes nothing.
    char text[256] = {};
    omfsGetExpandedErrorString(file, status, static_cast<omfInt16>(sizeof text), text);
    return FieldText(text);
}

void LogToolkitFailure(omfHdl_t file, const char* call, omfErr_t status) {
    WriteLogf("%s error=%d  [%s]\n", call, status, ExpandedErrorText(file, status).c_str());
}

} // namespace omfx
