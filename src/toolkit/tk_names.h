// OMF property and type names as the toolkit writes them, and the name registry declared in every
// new file. One list below serves the registry, the property and type enumerations and their names.
#pragma once

#include <cstdint>
#include <span>

// Every name the toolkit declares in a new file, in declaration order (the same names in the same
// order as the reference toolkit's base registry, so the name objects take the same IDs there).
// PROPERTY and TYPE entries are the ones the toolkit writes, with their enumerators; NAME entries
// are only declared.
#define OMFX_TK_REGISTRY(PROPERTY, TYPE, NAME)                                                     \
    PROPERTY(ObjClass, "OMFI:OOBJ:ObjClass")                                                       \
    TYPE(ClassID, "omfi:ClassID")                                                                  \
    PROPERTY(HeadVersion, "OMFI:HEAD:Version")                                                     \
    TYPE(VersionType, "omfi:VersionType")                                                          \
    PROPERTY(HeadByteOrder, "OMFI:HEAD:ByteOrder")                                                 \
    TYPE(Int16, "omfi:Int16")                                                                      \
    PROPERTY(HeadLastModified, "OMFI:HEAD:LastModified")                                           \
    TYPE(TimeStamp, "omfi:TimeStamp")                                                              \
    PROPERTY(AttbKind, "OMFI:ATTB:Kind")                                                           \
    PROPERTY(AttbName, "OMFI:ATTB:Name")                                                           \
    PROPERTY(AttbIntAttribute, "OMFI:ATTB:IntAttribute")                                           \
    PROPERTY(AttbStringAttribute, "OMFI:ATTB:StringAttribute")                                     \
    PROPERTY(AttbObjAttribute, "OMFI:ATTB:ObjAttribute")                                           \
    PROPERTY(AttrAttrRefs, "OMFI:ATTR:AttrRefs")                                                   \
    NAME("OMFI:CLSD:ParentClass")                                                                  \
    NAME("OMFI:CLSD:Class")                                                                        \
    PROPERTY(CpntDataKind, "OMFI:CPNT:DataKind")                                                   \
    PROPERTY(CpntLength, "OMFI:CPNT:Length")                                                       \
    PROPERTY(DdefDataKindID, "OMFI:DDEF:DataKindID")                                               \
    PROPERTY(DoslPathName, "OMFI:DOSL:PathName")                                                   \
    NAME("OMFI:ECCP:FilmKind")                                                                     \
    NAME("OMFI:ECCP:CodeFormat")                                                                   \
    NAME("OMFI:ECCP:Start")                                                                        \
    PROPERTY(MaclDirID, "OMFI:MACL:DirID")                                                         \
    PROPERTY(MaclFileName, "OMFI:MACL:FileName")                                                   \
    PROPERTY(MaclVName, "OMFI:MACL:VName")                                                         \
    PROPERTY(MdesLocator, "OMFI:MDES:Locator")                                                     \
    PROPERTY(MdflIsOMFI, "OMFI:MDFL:IsOMFI")                                                       \
    PROPERTY(MdflSampleRate, "OMFI:MDFL:SampleRate")                                               \
    PROPERTY(MdflLength, "OMFI:MDFL:Length")                                                       \
    PROPERTY(MobjMobID, "OMFI:MOBJ:MobID")                                                         \
    PROPERTY(MobjLastModified, "OMFI:MOBJ:LastModified")                                           \
    PROPERTY(MobjName, "OMFI:MOBJ:Name")                                                           \
    PROPERTY(MobjSlots, "OMFI:MOBJ:Slots")                                                         \
    PROPERTY(MobjCreationTime, "OMFI:MOBJ:CreationTime")                                           \
    PROPERTY(MobjUserAttributes, "OMFI:MOBJ:UserAttributes")                                       \
    NAME("OMFI:CMOB:DefFadeLength")                                                                \
    NAME("OMFI:CMOB:DefFadeType")                                                                  \
    NAME("OMFI:CMOB:DefFadeEditUnit")                                                              \
    PROPERTY(MsltSegment, "OMFI:MSLT:Segment")                                                     \
    PROPERTY(MsltEditRate, "OMFI:MSLT:EditRate")                                                   \
    PROPERTY(MsltTrackDesc, "OMFI:MSLT:TrackDesc")                                                 \
    PROPERTY(SclpSourceID, "OMFI:SCLP:SourceID")                                                   \
    NAME("OMFI:SCLP:FadeInLength")                                                                 \
    NAME("OMFI:SCLP:FadeInType")                                                                   \
    NAME("OMFI:SCLP:FadeOutLength")                                                                \
    NAME("OMFI:SCLP:FadeOutType")                                                                  \
    PROPERTY(SclpSourceTrackID, "OMFI:SCLP:SourceTrackID")                                         \
    PROPERTY(SclpStartTime, "OMFI:SCLP:StartTime")                                                 \
    PROPERTY(SequComponents, "OMFI:SEQU:Components")                                               \
    PROPERTY(TccpFPS, "OMFI:TCCP:FPS")                                                             \
    PROPERTY(TccpStart, "OMFI:TCCP:Start")                                                         \
    PROPERTY(TccpDrop, "OMFI:TCCP:Drop")                                                           \
    PROPERTY(TranCutPoint, "OMFI:TRAN:CutPoint")                                                   \
    PROPERTY(TranEffect, "OMFI:TRAN:Effect")                                                       \
    NAME("OMFI:TXTL:Name")                                                                         \
    PROPERTY(UnxlPathName, "OMFI:UNXL:PathName")                                                   \
    PROPERTY(HeadToolkitVersion, "OMFI:HEAD:ToolkitVersion")                                       \
    NAME("OMFI:ECCP:Header")                                                                       \
    PROPERTY(HeadPrimaryMobs, "OMFI:HEAD:PrimaryMobs")                                             \
    PROPERTY(EffeEffectKind, "OMFI:EFFE:EffectKind")                                               \
    PROPERTY(EffeEffectSlots, "OMFI:EFFE:EffectSlots")                                             \
    PROPERTY(EffeBypassOverride, "OMFI:EFFE:BypassOverride")                                       \
    PROPERTY(EffeFinalRendering, "OMFI:EFFE:FinalRendering")                                       \
    PROPERTY(EffeWorkingRendering, "OMFI:EFFE:WorkingRendering")                                   \
    PROPERTY(EsltArgID, "OMFI:ESLT:ArgID")                                                         \
    PROPERTY(EsltArgValue, "OMFI:ESLT:ArgValue")                                                   \
    PROPERTY(EdefEffectID, "OMFI:EDEF:EffectID")                                                   \
    PROPERTY(EdefEffectName, "OMFI:EDEF:EffectName")                                               \
    PROPERTY(EdefEffectDescription, "OMFI:EDEF:EffectDescription")                                 \
    PROPERTY(EdefBypass, "OMFI:EDEF:Bypass")                                                       \
    PROPERTY(EdefIsTimeWarp, "OMFI:EDEF:IsTimeWarp")                                               \
    PROPERTY(CvalValue, "OMFI:CVAL:Value")                                                         \
    PROPERTY(VvalInterpolation, "OMFI:VVAL:Interpolation")                                         \
    PROPERTY(VvalPointList, "OMFI:VVAL:PointList")                                                 \
    PROPERTY(CtlpTime, "OMFI:CTLP:Time")                                                           \
    PROPERTY(CtlpDataKind, "OMFI:CTLP:DataKind")                                                   \
    PROPERTY(CtlpValue, "OMFI:CTLP:Value")                                                         \
    PROPERTY(CtlpEditHint, "OMFI:CTLP:EditHint")                                                   \
    PROPERTY(NestSlots, "OMFI:NEST:Slots")                                                         \
    PROPERTY(SrefRelativeScope, "OMFI:SREF:RelativeScope")                                         \
    PROPERTY(SrefRelativeSlot, "OMFI:SREF:RelativeSlot")                                           \
    NAME("OMFI:SLCT:Selected")                                                                     \
    NAME("OMFI:SLCT:Alternates")                                                                   \
    PROPERTY(HeadDefinitionObjects, "OMFI:HEAD:DefinitionObjects")                                 \
    PROPERTY(HeadMobs, "OMFI:HEAD:Mobs")                                                           \
    NAME("OMFI:ERAT:InputSegment")                                                                 \
    NAME("OMFI:ERAT:InputEditRate")                                                                \
    NAME("OMFI:ERAT:InputOffset")                                                                  \
    NAME("OMFI:ERAT:ResultOffset")                                                                 \
    PROPERTY(MdatMobID, "OMFI:MDAT:MobID")                                                         \
    NAME("OMFI:MDFM:FilmFormat")                                                                   \
    NAME("OMFI:MDFM:FrameRate")                                                                    \
    NAME("OMFI:MDFM:PerforationsPerFrame")                                                         \
    NAME("OMFI:MDFM:FilmAspectRatio")                                                              \
    NAME("OMFI:MDFM:Manufacturer")                                                                 \
    NAME("OMFI:MDFM:Model")                                                                        \
    NAME("OMFI:MGRP:Choices")                                                                      \
    NAME("OMFI:MGRP:StillFrame")                                                                   \
    NAME("OMFI:MDTP:FormFactor")                                                                   \
    NAME("OMFI:MDTP:VideoSignal")                                                                  \
    NAME("OMFI:MDTP:TapeFormat")                                                                   \
    NAME("OMFI:MDTP:Length")                                                                       \
    NAME("OMFI:MDTP:Manufacturer")                                                                 \
    NAME("OMFI:MDTP:Model")                                                                        \
    PROPERTY(SmobMediaDescription, "OMFI:SMOB:MediaDescription")                                   \
    PROPERTY(TrkdOrigin, "OMFI:TRKD:Origin")                                                       \
    PROPERTY(TrkdTrackID, "OMFI:TRKD:TrackID")                                                     \
    PROPERTY(TrkdTrackName, "OMFI:TRKD:TrackName")                                                 \
    PROPERTY(TrkdPhysicalTrack, "OMFI:TRKD:PhysicalTrack")                                         \
    NAME("OMFI:DIDD:Compression")                                                                  \
    NAME("OMFI:DIDD:StoredHeight")                                                                 \
    NAME("OMFI:DIDD:StoredWidth")                                                                  \
    NAME("OMFI:DIDD:SampledHeight")                                                                \
    NAME("OMFI:DIDD:SampledWidth")                                                                 \
    NAME("OMFI:DIDD:SampledXOffset")                                                               \
    NAME("OMFI:DIDD:SampledYOffset")                                                               \
    NAME("OMFI:DIDD:DisplayHeight")                                                                \
    NAME("OMFI:DIDD:DisplayWidth")                                                                 \
    NAME("OMFI:DIDD:DisplayXOffset")                                                               \
    NAME("OMFI:DIDD:DisplayYOffset")                                                               \
    NAME("OMFI:DIDD:FrameLayout")                                                                  \
    NAME("OMFI:DIDD:AlphaTransparency")                                                            \
    NAME("OMFI:DIDD:VideoLineMap")                                                                 \
    NAME("OMFI:DIDD:ImageAspectRatio")                                                             \
    NAME("OMFI:DIDD:ClientFillStart")                                                              \
    NAME("OMFI:DIDD:ClientFillEnd")                                                                \
    NAME("OMFI:WINL:PathName")                                                                     \
    NAME("OMFI:WINL:Shortcut")                                                                     \
    NAME("OMFI:HEAD:ClassDictionary")                                                              \
    PROPERTY(HeadMediaData, "OMFI:HEAD:MediaData")                                                 \
    PROPERTY(HeadIdentificationList, "OMFI:HEAD:IdentificationList")                               \
    NAME("OMFI:IDAT:ImageData")                                                                    \
    PROPERTY(MdesKitCodecID, "OMFI:MDES:KitCodecID")                                               \
    PROPERTY(MdesKitCodecDesc, "OMFI:MDES:KitCodecDesc")                                           \
    NAME("OMFI:DIDD:ImageAlignmentFactor")                                                         \
    NAME("OMFI:DIDD:Gamma")                                                                        \
    PROPERTY(IdntCompanyName, "OMFI:IDNT:CompanyName")                                             \
    PROPERTY(IdntProductName, "OMFI:IDNT:ProductName")                                             \
    PROPERTY(IdntProductVersion, "OMFI:IDNT:ProductVersion")                                       \
    PROPERTY(IdntProductVersionString, "OMFI:IDNT:ProductVersionString")                           \
    PROPERTY(IdntProductID, "OMFI:IDNT:ProductID")                                                 \
    PROPERTY(IdntDate, "OMFI:IDNT:Date")                                                           \
    PROPERTY(IdntToolkitVersion, "OMFI:IDNT:ToolkitVersion")                                       \
    PROPERTY(IdntPlatform, "OMFI:IDNT:Platform")                                                   \
    PROPERTY(IdntIDByteOrder, "OMFI:IDNT:IDByteOrder")                                             \
    NAME("OMFI:NETL:URLString")                                                                    \
    NAME("OMFI:PDWN:InputSegment")                                                                 \
    NAME("OMFI:PDWN:PulldownKind")                                                                 \
    NAME("OMFI:PDWN:PhaseFrame")                                                                   \
    NAME("OMFI:PDWN:PulldownDirection")                                                            \
    NAME("OMFI:TIFD:IsUniform")                                                                    \
    NAME("OMFI:TIFD:IsContiguous")                                                                 \
    NAME("OMFI:TIFD:TrailingLines")                                                                \
    NAME("OMFI:TIFD:LeadingLines")                                                                 \
    NAME("OMFI:TIFD:JPEGTableID")                                                                  \
    NAME("OMFI:TIFD:Summary")                                                                      \
    NAME("OMFI:TIFF:ImageData")                                                                    \
    PROPERTY(AifdSummary, "OMFI:AIFD:Summary")                                                     \
    PROPERTY(AifcAudioData, "OMFI:AIFC:AudioData")                                                 \
    PROPERTY(WavdSummary, "OMFI:WAVD:Summary")                                                     \
    PROPERTY(WaveAudioData, "OMFI:WAVE:AudioData")                                                 \
    NAME("OMFI:ObjID")                                                                             \
    NAME("omfi:NoType")                                                                            \
    TYPE(AttrKind, "omfi:AttrKind")                                                                \
    TYPE(Boolean, "omfi:Boolean")                                                                  \
    NAME("omfi:Int8")                                                                              \
    NAME("omfi:EdgeType")                                                                          \
    NAME("omfi:FilmType")                                                                          \
    NAME("omfi:JPEGTableIDType")                                                                   \
    TYPE(Int32, "omfi:Int32")                                                                      \
    TYPE(ObjRefArray, "omfi:ObjRefArray")                                                          \
    TYPE(ObjRef, "omfi:ObjRef")                                                                    \
    TYPE(String, "omfi:String")                                                                    \
    TYPE(UID, "omfi:UID")                                                                          \
    NAME("omfi:UInt8")                                                                             \
    TYPE(UInt32, "omfi:UInt32")                                                                    \
    TYPE(UInt16, "omfi:UInt16")                                                                    \
    TYPE(Position32, "omfi:Position32")                                                            \
    TYPE(Length32, "omfi:Length32")                                                                \
    TYPE(Position64, "omfi:Position64")                                                            \
    TYPE(Length64, "omfi:Length64")                                                                \
    TYPE(UniqueName, "omfi:UniqueName")                                                            \
    NAME("omfi:FadeType")                                                                          \
    TYPE(InterpKind, "omfi:InterpKind")                                                            \
    TYPE(ArgIDType, "omfi:ArgIDType")                                                              \
    TYPE(EditHintType, "omfi:EditHintType")                                                        \
    TYPE(DataValue, "omfi:DataValue")                                                              \
    NAME("omfi:TapeCaseType")                                                                      \
    NAME("omfi:VideoSignalType")                                                                   \
    NAME("omfi:TapeFormatType")                                                                    \
    NAME("omfi:CompCodeArray")                                                                     \
    NAME("omfi:CompSizeArray")                                                                     \
    NAME("omfi:ColorSitingType")                                                                   \
    TYPE(Rational, "omfi:Rational")                                                                \
    NAME("omfi:LayoutType")                                                                        \
    NAME("omfi:Position32Array")                                                                   \
    NAME("omfi:DirectionCode")                                                                     \
    NAME("omfi:ColorSpace")                                                                        \
    TYPE(Int32Array, "omfi:Int32Array")                                                            \
    NAME("omfi:Int64")                                                                             \
    TYPE(ProductVersion, "omfi:ProductVersion")                                                    \
    NAME("omfi:Position64Array")                                                                   \
    NAME("omfi:PulldownKindType")                                                                  \
    NAME("omfi:PhaseFrameType")                                                                    \
    NAME("omfi:PulldownDirectionType")

// Properties the toolkit writes that the registry does not declare (declared on first use).
#define OMFX_TK_UNREGISTERED_PROPERTIES(PROPERTY)                                                  \
    PROPERTY(CpntUserAttributes, "OMFI:CPNT:UserAttributes")

namespace omfx::tk {

// Keeps only the identifier, so enumerators take registry order, the same order the name tables in
// tk_names.cpp use.
#define OMFX_TK_ENUMERATOR(e, name) e,
// Drops the entries of the other kinds, matching the filters the name tables use.
#define OMFX_TK_SKIP(...)

// Properties the toolkit writes.
enum class P : uint8_t {
    // Registered properties, then CpntUserAttributes. Count sizes the per-file property ID cache,
    // and every value, Count included, must fit in uint8_t.
    OMFX_TK_REGISTRY(OMFX_TK_ENUMERATOR, OMFX_TK_SKIP, OMFX_TK_SKIP)
        OMFX_TK_UNREGISTERED_PROPERTIES(OMFX_TK_ENUMERATOR) Count
};

// Types the toolkit writes.
enum class T : uint8_t { OMFX_TK_REGISTRY(OMFX_TK_SKIP, OMFX_TK_ENUMERATOR, OMFX_TK_SKIP) Count };

#undef OMFX_TK_ENUMERATOR
#undef OMFX_TK_SKIP

// Both look up a static table by enumerator; the argument must be below Count.
const char* PropertyName(P p);
const char* TypeName(T t);

// The names declared when a file is created, in declaration order ("OMFI:..." are properties,
// "omfi:..." types).
std::span<const char* const> RegistryNames();

} // namespace omfx::tk
