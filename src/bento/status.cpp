/*
 * Maps each Status to a fixed English sentence for diagnostics. The switch names all nine
 * enumerators; a value outside them, such as one cast from a raw byte, falls through to "unknown
 * status", so the result is never null.
 */
#include "bento/types.h"

namespace bento {

const char* StatusText(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::IoError:
        return "the file could not be created, read or written";
    case Status::TooLarge:
        return "the container would exceed its size limit (4 GiB)";
    case Status::BadFile:
        return "the container's label or table of contents is damaged";
    case Status::NotBento:
        return "not a Bento container (no container label at the end of the file)";
    case Status::Truncated:
        return "the container is truncated (container data without its label)";
    case Status::Unsupported:
        return "an older Bento 1.0d4 container (OMF 1 file), which is not supported";
    case Status::InvalidArgument:
        return "invalid argument";
    case Status::SourceError:
        return "the file to copy from could not be read";
    }
    return "unknown status";
}

} // namespace bento
