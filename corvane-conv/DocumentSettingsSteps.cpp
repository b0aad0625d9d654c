// Document information and the output settings: properties, images, thumbnails, web
// optimisation, version and security, all applied by the library when it saves.

#include "corvane-conv/PDFMetaConverter.h"
#include "shared/metajob/PasswordBlock.h"

#include <algorithm>
#include <climits>

namespace corvane::conv {

namespace {

// The profile's interpolation choice as the library's interpolation mode.
int interpolationMode(int choice) {
    // Choices 0, 2, 3 and 4 map to their own modes; 1 and any other value give bicubic.
    switch (choice) {
    case 0:
        return pdf::pdfInterpolationBilinear;
    case 2:
        return pdf::pdfInterpolationNearestNeighbor;
    case 3:
        return pdf::pdfInterpolationHighQualityBilinear;
    case 4:
        return pdf::pdfInterpolationHighQualityBicubic;
    default:
        return pdf::pdfInterpolationBicubic;
    }
}

constexpr uint32_t kFortyBitPermissions = 0xF00;

} // namespace

void CPDFMetaConverter::AddDocumentInfo() {
    // The six text properties of the meta-job are copied into the document information unchanged.
    const MetaDocumentProperties& properties = reader_->GetDocumentProperties();
    pdf::CPDFDocumentInfo& info = *document_->GetDocInfo();
    info.title = properties.title;
    info.author = properties.author;
    info.subject = properties.subject;
    info.keywords = properties.keywords;
    info.creator = properties.creator;
    info.producer = properties.producer;
}

void CPDFMetaConverter::ApplyDocumentSettings() {
    CProfileView& profile = reader_->GetProfile();
    pdf::CPDFDocumentInfo& info = *document_->GetDocInfo();

    // Image settings come straight from the profile. The resolution reduction is a percentage
    // scaled to a factor, so 50 becomes 0.5, and both directions use it.
    info.imageCompression = profile.GetInt("Images\\Compression");
    info.imageQuality = profile.GetInt("Images\\Quality");
    info.reduceImages = profile.GetInt("Images\\ReduceSize") != 0;
    info.interpolationMode = interpolationMode(profile.GetInt("ReduceSize\\InterpolationMode"));
    info.horizontalFactor = profile.GetReal("ReduceSize\\ResolutionReduction") * 0.01;
    info.verticalFactor = info.horizontalFactor;

    const int thumbnailSize = profile.GetInt("PageThubnails\\Size");
    // Thumbnail settings apply to every page, from index 0 to the last, and width and height both
    // take the one Size value.
    document_->SetThumbnails(0, document_->GetPageCount() - 1,
                             pdf::CThumbnailInfo(profile.GetInt("PageThubnails\\Enabled"),
                                                 thumbnailSize, thumbnailSize));

    info.optimizeForWeb = profile.GetInt("OptimizeForWeb") != 0;
    // The version is 1.x, where x is the profile value plus 3, so a profile value of 2 gives 1.5.
    info.majorVersion = 1;
    // Clamped so that an absurd profile value cannot overflow; the library clamps further.
    info.minorVersion = static_cast<int>(
        std::clamp<long long>(profile.GetInt("PDFVersion") + 3LL, INT_MIN, INT_MAX));

    pdf::CPDFSecurityInfo& security = *document_->GetSecurityInfo();
    const MetaSecurity& passwords = reader_->GetSecurity();
    const std::u16string openPassword = DecipherPassword(passwords.openPassword);
    const std::u16string writePassword = DecipherPassword(passwords.writePassword);
    // Encryption is on when either deciphered password is non-empty.
    security.encrypt = !openPassword.empty() || !writePassword.empty();
    security.writePassword = writePassword;
    security.openPassword = openPassword;
    security.permissions = static_cast<uint32_t>(profile.GetInt("Security\\Perm"));
    // Key-size choice 0 sets 40 bits and adds kFortyBitPermissions to the permissions, and choice
    // 1 sets 128 bits. Any other value leaves the key length unchanged here.
    switch (profile.GetInt("Security\\KeySize")) {
    case 0:
        security.keyLength = 40;
        security.permissions |= kFortyBitPermissions;
        break;
    case 1:
        security.keyLength = 128;
        break;
    default:
        break;
    }
    // Versions up to 1.3 know only the 40-bit handler.
    if (info.majorVersion < 2 && (info.majorVersion != 1 || info.minorVersion < 4)) {
        security.keyLength = 40;
        security.permissions |= kFortyBitPermissions;
    }
}

} // namespace corvane::conv
