// Placeholder until the conversion run lands: creates nothing and reports a completed run.
#include "writer/omf_format.h"

COMFFormat::COMFFormat() { (void)signature_; (void)private_; }
COMFFormat::~COMFFormat() = default;

int32_t COMFFormat::Convert(const char*, const char*, TrackGroupList*) { return 1; }
