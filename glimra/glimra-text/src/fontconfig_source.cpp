/*
 * Supplies installed fonts to the font engine through fontconfig. One configuration is loaded when
 * the source is made, and each query reads it. faces() lists the installed faces with file, index,
 * italic flag and OpenType weight. generic_families() expands a generic name through the
 * configuration's substitution rules, and script_families() finds families that really cover a
 * script's sample character. Every query returns an empty list when the configuration failed to
 * load, and each frees the patterns, sets and charsets it creates before it returns.
 */
#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "glimra_text/font_source.hpp"

namespace glimra_text {

namespace {

class FontconfigSource final : public FontSource {
 public:
  // A configuration that fails to load is kept as null, not thrown on; every query checks it
  // first.
  FontconfigSource() : config_(FcInitLoadConfigAndFonts()) {}
  ~FontconfigSource() override {
    if (config_) FcConfigDestroy(config_);
  }

  std::vector<SystemFace> faces() override {
    std::vector<SystemFace> out;
    if (!config_) return out;
    FcPattern* pat = FcPatternCreate();
    // An empty pattern matches every font, and only these five properties are fetched for each
    // one.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SLANT, FC_WEIGHT, nullptr);
    FcFontSet* set = FcFontList(config_, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      FcChar8* family = nullptr;
      FcChar8* file = nullptr;
      if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch) continue;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
      // These starting values stand for properties a face lacks: index 0, roman and regular
      // weight.
      int index = 0, slant = FC_SLANT_ROMAN;
      double weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      FcPatternGetInteger(p, FC_SLANT, 0, &slant);
      FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
      // Variable-font named instances carry an index above 0xFFFF; the default instance is enough.
      if (index < 0 || index > 0xFFFF) continue;
      // Any slant other than roman, oblique included, counts as italic. The weight is converted
      // from fontconfig's scale to the OpenType 100 to 900 scale.
      out.push_back(SystemFace{reinterpret_cast<const char*>(family), reinterpret_cast<const char*>(file),
                               static_cast<unsigned>(index), slant != FC_SLANT_ROMAN,
                               static_cast<float>(FcWeightToOpenTypeDouble(weight))});
    }
    // The set is freed only after the loop, because the family and file strings point into it.
    FcFontSetDestroy(set);
    return out;
  }

  std::vector<std::string> generic_families(const std::string& generic) override {
    std::vector<std::string> out;
    if (!config_) return out;
    // The configuration's substitution rules expand a generic name into its preferred families.
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic.c_str()));
    FcConfigSubstitute(config_, pat, FcMatchPattern);
    FcChar8* name = nullptr;
    // Family values are read by index until the pattern has no more. They keep the substitution's
    // order of preference, and the generic name itself is dropped; duplicates are not.
    for (int i = 0; FcPatternGetString(pat, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      std::string s(reinterpret_cast<const char*>(name));
      if (s != generic) out.push_back(std::move(s));
    }
    FcPatternDestroy(pat);
    return out;
  }

  std::vector<std::string> script_families(const std::string& script) override {
    std::vector<std::string> out;
    if (!config_) return out;
    // The script's sample character (ICU's), and the families fontconfig sorts first for a
    // pattern asking for it, kept when they really cover it. Common and Inherited have none.
    const int code = u_getPropertyValueEnum(UCHAR_SCRIPT, script.c_str());
    if (code == UCHAR_INVALID_CODE) return out;
    UChar sample[4];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = uscript_getSampleString(static_cast<UScriptCode>(code), sample, 4, &err);
    if (U_FAILURE(err) || len <= 0) return out;
    UChar32 ch = 0;
    int32_t i = 0;
    // Only the sample's first code point is used, and U16_NEXT joins a surrogate pair into one
    // character.
    U16_NEXT(sample, i, len, ch);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(ch));
    FcPattern* pat = FcPatternCreate();
    FcPatternAddCharSet(pat, FC_CHARSET, wanted);
    FcConfigSubstitute(config_, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    // With trimming off, every font comes back, sorted by how well it matches. Coverage of the
    // character is therefore checked again below.
    FcFontSet* set = FcFontSort(config_, pat, FcFalse, nullptr, &result);
    FcPatternDestroy(pat);
    FcCharSetDestroy(wanted);
    if (!set) return out;
    constexpr std::size_t kMaxFamilies = 8;  // enough to find a face; the rest is never reached
    for (int k = 0; k < set->nfont && out.size() < kMaxFamilies; ++k) {
      FcCharSet* cs = nullptr;
      FcChar8* family = nullptr;
      if (FcPatternGetCharSet(set->fonts[k], FC_CHARSET, 0, &cs) != FcResultMatch) continue;
      if (!FcCharSetHasChar(cs, static_cast<FcChar32>(ch))) continue;
      if (FcPatternGetString(set->fonts[k], FC_FAMILY, 0, &family) != FcResultMatch) continue;
      std::string name(reinterpret_cast<const char*>(family));
      // Several faces of one family can pass the check, so each name is kept once, in match order.
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    }
    FcFontSetDestroy(set);
    return out;
  }

 private:
  FcConfig* config_;
};

}  // namespace

std::unique_ptr<FontSource> fontconfig_source() { return std::make_unique<FontconfigSource>(); }

}  // namespace glimra_text
