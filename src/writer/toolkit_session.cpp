/*
 * Keeps one process-wide toolkit session shared by all writers and counted by g_writerCount. The
 * first acquire begins the session and initialises media, and the release that brings the count to
 * zero ends it.
 */
#include "writer/toolkit_session.h"

namespace omfx {
namespace {

uint32_t g_writerCount = 0;
omfSessionHdl_t g_session = nullptr;
omfDDefObj_t g_soundDataKind = nullptr;

const omfProductIdentification_t kProduct = {
    "Kestrane", "ZUvid ADI Zorozudud", "1.0", 551, "Pc", {7, 1, 0, 1, 2},
};

} // namespace

const omfProductIdentification_t& WriterProductIdentification() {
    return kProduct;
}

omfErr_t AcquireToolkitSession() {
    if (g_writerCount == 0) {
        omfSessionHdl_t session = nullptr;
        omfErr_t status = omfsBeginSession(&kProduct, &session);
        if (status != OM_ERR_NONE) {
            return status;
        }
        status = omfmInit(session);
        if (status != OM_ERR_NONE) {
            // A session that cannot serve media is no use to anyone: end it again.
            omfsEndSession(session);
            return status;
        }
        // Stored only after both steps succeed, so a failed acquire leaves the count and the
        // session unchanged.
        g_session = session;
    }
    ++g_writerCount;
    return OM_ERR_NONE;
}

omfErr_t ReleaseToolkitSession() {
    // An extra release cannot wrap the count below zero; it still ends the session, which is
    // harmless once g_session is null.
    if (g_writerCount > 0) {
        --g_writerCount;
    }
    omfErr_t status = OM_ERR_NONE;
    if (g_writerCount == 0) {
        status = EndToolkitSession();
    }
    return status;
}

omfErr_t EndToolkitSession() {
    // Cleared before ending, so a repeated call finds null and returns OM_ERR_NONE.
    omfSessionHdl_t session = g_session;
    g_session = nullptr;
    if (session == nullptr) {
        return OM_ERR_NONE;
    }
    return omfsEndSession(session);
}

omfSessionHdl_t ToolkitSession() {
    return g_session;
}
uint32_t LiveWriterCount() {
    return g_writerCount;
}
omfDDefObj_t& ProcessSoundDataKind() {
    return g_soundDataKind;
}

} // namespace omfx
