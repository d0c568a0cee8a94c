// Sessions, creating and closing files.
#include <algorithm>
#include <cstring>

#include "toolkit/omf_determinism.h"
#include "toolkit/omf_test_hooks.h"
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_file_setup.h"
#include "toolkit/tk_model.h"
#include "toolkit/tk_remove_file.h"

using namespace omfx::tk;

namespace {

// Process-wide settings for how new files get their container writer. They are read only inside
// CreateWriter, so a change affects files created afterwards, not files already open.
struct ContainerHooks {
    uint64_t sizeLimit = bento::kMaxContainerSize;
    // When set, each new file's bytes go to the sink this returns for the path, instead of to the
    // path on disk.
    omfx::toolkit::SinkFactory factory = nullptr;
    // Handed back unchanged to the factory on every call; SetSinkFactory keeps it null whenever
    // there is no factory.
    void* context = nullptr;
};

// A function-local static, so the hooks hold their member defaults from first use whatever the
// static initialisation order.
ContainerHooks& Hooks() {
    static ContainerHooks hooks;
    return hooks;
}

// Reports through onDisk whether the path names a real file, which later decides whether
// abandoning the file deletes it. The limit handed to the writer is also copied out, so the file
// keeps the value in force when it was created.
omfErr_t CreateWriter(const char* path, std::unique_ptr<bento::ContainerWriter>* out, bool* onDisk,
                      uint64_t* sizeLimit) {
    bento::WriterOptions options;
    options.sizeLimit = Hooks().sizeLimit;
    *sizeLimit = options.sizeLimit;
    bento::Status s = bento::Status::Ok;
    if (Hooks().factory != nullptr) {
        std::unique_ptr<bento::ByteSink> sink;
        s = Hooks().factory(path, Hooks().context, &sink);
        if (s == bento::Status::Ok) {
            s = bento::ContainerWriter::Create(std::move(sink), options, out);
        }
        *onDisk = false;
    } else {
        s = bento::ContainerWriter::Create(path, options, out);
        *onDisk = true;
    }
    // A failure from the factory and a failure from the writer both come out as OM_ERR_BADOPEN.
    return s == bento::Status::Ok ? OM_ERR_NONE : OM_ERR_BADOPEN;
}

// Drops every handle of the file from the global registry, so later calls given its file,
// iterator, track-context or media handle reject it. It frees nothing itself.
void Unregister(omfFile* f) {
    HandleRegistry& h = Handles();
    for (auto& [ptr, owned] : f->iterators) {
        h.iterators.erase(ptr);
    }
    for (auto& [ptr, owned] : f->trackContexts) {
        // Clears the same cookie that omfcSimpleTrackClose checks.
        ptr->cookie = 0;
        h.trackContexts.erase(ptr);
    }
    if (f->media) {
        h.media.erase(f->media.get());
    }
    h.files.erase(f);
    if (f->session != nullptr) {
        auto& files = f->session->files;
        // Removing the file from its session's list is what lets the loop in omfsEndSession
        // finish.
        files.erase(std::remove(files.begin(), files.end(), f), files.end());
    }
}

// Gives up on a file: nothing more is written, and the partial file is removed.
void AbandonFile(omfFile* f, bool onDisk) {
    f->writer->Abandon();
    // Only a file written to a path is deleted; bytes already given to a factory's sink are left
    // there.
    if (onDisk) {
        RemoveFileUtf8(f->path.c_str());
    }
    Unregister(f);
    delete f;
}

} // namespace

namespace omfx::toolkit {

void SetContainerSizeLimit(uint64_t bytes) {
    // A request above bento::kMaxContainerSize, UINT64_MAX included, gives exactly that maximum;
    // smaller values are kept as they are.
    Hooks().sizeLimit = std::min<uint64_t>(bytes, bento::kMaxContainerSize);
}

void SetSinkFactory(SinkFactory factory, void* context) {
    Hooks().factory = factory;
    Hooks().context = factory != nullptr ? context : nullptr;
}

void RestoreDefaultContainerHooks() {
    Hooks() = ContainerHooks{};
}

} // namespace omfx::toolkit

// The registered handle is what omfsEndSession, omfmInit and omfsCreateFile check. Without ident
// the fields keep their defaults, and a null string in ident becomes empty.
omfErr_t omfsBeginSession(const omfProductIdentification_t* ident, omfSessionHdl_t* session) {
    if (session == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    auto* s = new (std::nothrow) omfSession();
    if (s == nullptr) {
        return OM_ERR_NOMEMORY;
    }
    if (ident != nullptr) {
        s->companyName = ident->companyName != nullptr ? ident->companyName : "";
        s->productName = ident->productName != nullptr ? ident->productName : "";
        s->productVersionString =
            ident->productVersionString != nullptr ? ident->productVersionString : "";
        s->platform = ident->platform != nullptr ? ident->platform : "";
        s->productID = ident->productID;
        s->productVersion = ident->productVersion;
    }
    Handles().sessions.insert(s);
    *session = s;
    return OM_ERR_NONE;
}

omfErr_t omfsEndSession(omfSessionHdl_t session) {
    if (session == nullptr || Handles().sessions.count(session) == 0) {
        return OM_ERR_BADSESSION;
    }
    // Files still open are incomplete: they are abandoned rather than written out.
    while (!session->files.empty()) {
        // AbandonFile removes the file from session->files through Unregister, so each pass
        // shortens the list by one.
        omfFile* f = session->files.back();
        AbandonFile(f, f->onDisk);
    }
    Handles().sessions.erase(session);
    delete session;
    return OM_ERR_NONE;
}

omfErr_t omfmInit(omfSessionHdl_t session) {
    if (session == nullptr || Handles().sessions.count(session) == 0) {
        return OM_ERR_BADSESSION;
    }
    // Only records that media was initialised.
    session->mediaInitialised = true;
    return OM_ERR_NONE;
}

// *file is written only on success.
omfErr_t omfsCreateFile(const char* path, omfSessionHdl_t session, omfFileRev_t rev,
                        omfHdl_t* file) {
    if (file == nullptr || path == nullptr || path[0] == '\0') {
        return OM_ERR_NULL_PARAM;
    }
    if (session == nullptr || Handles().sessions.count(session) == 0) {
        return OM_ERR_BADSESSION;
    }
    if (rev != kOmfRev2x) {
        return OM_ERR_FILE_REV;
    }
    auto* f = new (std::nothrow) omfFile();
    if (f == nullptr) {
        return OM_ERR_NOMEMORY;
    }
    f->path = path;
    if (omfErr_t s = CreateWriter(path, &f->writer, &f->onDisk, &f->sizeLimit); s != OM_ERR_NONE) {
        // The file is not registered anywhere yet, so a plain delete is enough.
        delete f;
        return s;
    }
    // The file is registered before SetUpNewFile, so a setup failure can go through AbandonFile,
    // which unregisters it and removes the partial file.
    f->session = session;
    session->files.push_back(f);
    Handles().files.insert(f);
    if (omfErr_t s = SetUpNewFile(*f); s != OM_ERR_NONE) {
        AbandonFile(f, f->onDisk);
        return s;
    }
    *file = f;
    return OM_ERR_NONE;
}

// Close is tried only when FinishFile succeeded. Afterwards the handle is gone either way: on
// success the file is unregistered and freed, on failure it is abandoned.
omfErr_t omfsCloseFile(omfHdl_t file) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    omfErr_t status = FinishFile(*f);
    if (status == OM_ERR_NONE) {
        const bento::Status closed = f->writer->Close();
        // Going over the size limit is reported apart from other close failures.
        if (closed == bento::Status::TooLarge) {
            status = OM_ERR_FILE_TOO_LARGE;
        } else if (closed != bento::Status::Ok) {
            status = OM_ERR_BADCLOSE;
        }
    }
    if (status != OM_ERR_NONE) {
        // A file that could not be written completely is removed, so that it is never taken
        // for a finished export.
        AbandonFile(f, f->onDisk);
        return status;
    }
    Unregister(f);
    delete f;
    return OM_ERR_NONE;
}

omfErr_t omfsFileGetRev(omfHdl_t file, omfFileRev_t* rev) {
    if (FileOf(file) == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    if (rev == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    *rev = kOmfRev2x;
    return OM_ERR_NONE;
}
