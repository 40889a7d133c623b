// The identities of the FlipImage library. Stored dialogs and the registry name the
// classes by these; they never change.
#pragma once

#include <cstdint>

namespace flipimage {

inline constexpr const char* kLibName = "FLIPIMAGELib";
inline constexpr const char* kLibid = "{4E33BBCA-1327-4AF7-A025-BFB26AB3B853}";
inline constexpr const char* kLibHelp = "FlipImage 1.0 Type Library";

inline constexpr const char* kClsid = "{279DBF3D-FA06-4D97-B02F-05F5F2A0B339}";
inline constexpr const char* kProgId = "FlipImage.FlipImageCtrl.1";
inline constexpr const char* kViProgId = "FlipImage.FlipImageCtrl";
inline constexpr const char* kTypeName = "FlipImageCtrl Class";
inline constexpr const char* kIid = "{A039B921-4380-48B4-9432-2CB4A72D1C47}";
inline constexpr const char* kIidHelp = "IFlipImageCtrl Interface";
inline constexpr const char* kEventsIid = "{F017F3D7-4169-448A-AE6F-1F0DB9F4DB64}";

inline constexpr const char* kPageClsid = "{0422CEA4-4337-4F5C-A44A-B695985615C4}";
inline constexpr const char* kPageProgId = "FlipImage.FlipImageCtrlPP.1";
inline constexpr const char* kPageViProgId = "FlipImage.FlipImageCtrlPP";
inline constexpr const char* kPageTypeName = "FlipImageCtrlPP Class";

inline constexpr int kToolboxBitmap = 101;
inline constexpr uint32_t kMiscStatus = 131473;

}  // namespace flipimage
