/*
 * Converts UTF-8 text into positioned glyphs that carry their own line-break flags. Shape decodes
 * the whole string into parallel arrays, cuts it at line breaks, and takes one paragraph at a time
 * through clustering, font choice, script resolution, break finding, run shaping and break
 * marking. The stages hand results on through member vectors, so their order is fixed: fonts and
 * scripts must be settled before runs are formed, and glyphs must exist before breaks are marked
 * on them. They refer to characters by code point index, turned into byte offsets on output. One
 * HarfBuzz buffer serves both decoding and shaping, so Decode copies its results out first.
 */
#include "platform/render/text/TextShaper.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <hb.h>

namespace tuvik {

namespace {

constexpr std::uint32_t kZeroWidthJoiner = 0x200D;
constexpr std::uint32_t kTextPresentation = 0xFE0E;
constexpr std::uint32_t kEmojiPresentation = 0xFE0F;
constexpr std::uint32_t kCombiningKeycap = 0x20E3;

bool In(std::uint32_t c, std::uint32_t first, std::uint32_t last) { return c >= first && c <= last; }
bool IsRegionalIndicator(std::uint32_t c) { return In(c, 0x1F1E6, 0x1F1FF); }
bool IsSkinTone(std::uint32_t c) { return In(c, 0x1F3FB, 0x1F3FF); }
bool IsTag(std::uint32_t c) { return In(c, 0xE0020, 0xE007F); }

hb_unicode_general_category_t Category(std::uint32_t c) {
    return hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
}

bool IsMark(std::uint32_t c) {
    const auto category = Category(c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Spaces a line may break after (not the no-break ones, U+00A0, U+2007, U+202F).
bool IsBreakingSpace(std::uint32_t c) {
    // U+200B, the zero-width space, is in the second range: it has no width but still allows a
    // break after it.
    return c == 0x20 || c == 0x1680 || In(c, 0x2000, 0x2006) || In(c, 0x2008, 0x200B) || c == 0x205F || c == 0x3000;
}

// Scripts written without spaces between words, whose lines break between any two characters.
bool IsIdeographic(std::uint32_t c) {
    // Hangul syllables (U+AC00 and up) are not in these ranges, so Korean words break only at
    // spaces. U+3000 is both here and in IsBreakingSpace; FindBreaks tests for a space first.
    return In(c, 0x2E80, 0x2FFF) ||    // radicals
           In(c, 0x3000, 0x33FF) ||    // CJK punctuation, kana, bopomofo, enclosed and compatibility forms
           In(c, 0x3400, 0x4DBF) ||    // extension A
           In(c, 0x4E00, 0x9FFF) ||    // unified ideographs
           In(c, 0xF900, 0xFAFF) ||    // compatibility ideographs
           In(c, 0xFE30, 0xFE4F) ||    // compatibility forms
           In(c, 0xFF00, 0xFFEF) ||    // full-width and half-width forms
           In(c, 0x20000, 0x3FFFF);    // supplementary ideographs
}

// What may not begin a line (closing punctuation, small kana, iteration and prolonged-sound
// marks) or end one (opening brackets), so that a break between CJK characters never strands them.
constexpr std::u32string_view kNoLineStart =
    U"!),.:;?]}\u2019\u201D\u2026\u2025\u2010\u2013\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011\u3015"
    U"\u3017\u3019\u301F\u301C\u303B\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
    U"\u309D\u309E\u30A0\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u30FB\u30FC"
    U"\u30FD\u30FE\u31F0\u31F1\u31F2\u31F3\u31F4\u31F5\u31F6\u31F7\u31F8\u31F9\u31FA\u31FB\u31FC\u31FD\u31FE"
    U"\u31FF\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF5E\uFF61\uFF63\uFF64\uFF65\uFF70";
constexpr std::u32string_view kNoLineEnd =
    U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B\uFF62";

bool IsIn(std::u32string_view set, std::uint32_t c) { return set.find(static_cast<char32_t>(c)) != set.npos; }

// Characters drawn as emoji even without U+FE0F (Emoji_Presentation=Yes, Unicode 15).
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 81> kEmojiByDefault = {{
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
    {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8},
}};

bool IsEmojiByDefault(std::uint32_t c) {
    // Finds the first range that starts after c; only the range before it can hold c. This needs
    // the table sorted and free of overlaps. For 0x231C the search stops at 0x23E9, and the range
    // before it ends at 0x231B, so the answer is false.
    auto it = std::upper_bound(kEmojiByDefault.begin(), kEmojiByDefault.end(), c,
                               [](std::uint32_t value, const auto& range) { return value < range.first; });
    return it != kEmojiByDefault.begin() && c <= std::prev(it)->second;
}

// "\r" is left out because its meaning depends on the next character; Decode settles it before
// calling this.
bool IsLineBreak(std::uint32_t c) { return c == '\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool IsStrongScript(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

}  // namespace

// Keeps a reference to the font set, which must therefore outlive the shaper.
TextShaper::TextShaper(const FontSet& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {
    // Joiners and variation selectors have done their work once a font has chosen its glyphs.
    hb_buffer_set_flags(buffer_, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    // The scales are read once, by font index, so a font added to the set later would have no
    // entry here. The max keeps a face that reports zero units per em from causing a division by
    // zero.
    for (int font = 0; font < fonts.size(); ++font) {
        const unsigned upem = hb_face_get_upem(hb_font_get_face(fonts.shapingFont(font)));
        emPerUnit_.push_back(1.0f / static_cast<float>(std::max(1u, upem)));
    }
}

TextShaper::~TextShaper() { hb_buffer_destroy(buffer_); }

void TextShaper::Shape(std::string_view utf8, std::string_view language, ShapedText& out) {
    out.glyphs.clear();
    out.paragraphs.clear();
    out.missingGlyphs = 0;
    // These two vectors run parallel to out.glyphs and are indexed by the same glyph number across
    // all paragraphs, so all three must be emptied together.
    glyphCodePoint_.clear();
    rightToLeft_.clear();
    language_ = language.empty() ? HB_LANGUAGE_INVALID
                                 : hb_language_from_string(language.data(), static_cast<int>(language.size()));
    Decode(utf8);
    const auto count = static_cast<std::uint32_t>(codePoints_.size());
    std::uint32_t begin = 0;
    // Runs one step past the last code point so that the end of the text closes the final
    // paragraph. "a\nb" gives the ranges [0,1) and [2,3); an empty text gives one empty paragraph,
    // and a trailing "\n" adds one. The test for i == count comes first, so kinds_ is never read
    // past its end.
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (i == count || kinds_[i] == Kind::LineBreak) {
            ShapeParagraph(begin, i, out);
            begin = i + 1;
        }
    }
}

// HarfBuzz's own UTF-8 reader: it stands U+FFFD in for every byte sequence that is not UTF-8 and
// records where each code point began.
void TextShaper::Decode(std::string_view utf8) {
    // The limit also keeps the later casts to int and 32-bit offsets in range. A character split
    // by the cut decodes as U+FFFD.
    utf8 = utf8.substr(0, kMaxTextBytes);
    hb_buffer_clear_contents(buffer_);
    if (!utf8.empty()) {
        const int length = static_cast<int>(utf8.size());
        hb_buffer_add_utf8(buffer_, utf8.data(), length, 0, length);
    }
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    codePoints_.resize(count);
    kinds_.resize(count);
    offsets_.resize(count + 1);
    for (unsigned i = 0; i < count; ++i) {
        codePoints_[i] = infos[i].codepoint;
        offsets_[i] = infos[i].cluster;
    }
    // The extra entry lets a paragraph's end, or the start of an empty last paragraph, be looked
    // up like any other index. For "aé" the offsets are 0, 1, 3.
    offsets_[count] = static_cast<std::uint32_t>(utf8.size());
    // A second pass, because the "\r" case looks at the code point after it.
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t& c = codePoints_[i];
        if (c == '\r') {
            // In "\r\n" only the "\n" breaks the line, so the pair does not produce an extra empty
            // paragraph.
            kinds_[i] = i + 1 < count && codePoints_[i + 1] == '\n' ? Kind::Dropped : Kind::LineBreak;
        } else if (IsLineBreak(c)) {
            kinds_[i] = Kind::LineBreak;
        } else if (c == '\t') {
            // Rewritten in place, so that font choice, break finding and shaping all see an
            // ordinary space. The byte offset still points at the tab.
            c = ' ';
            kinds_[i] = Kind::Text;
        } else {
            kinds_[i] = Category(c) == HB_UNICODE_GENERAL_CATEGORY_CONTROL ? Kind::Dropped : Kind::Text;
        }
    }
}

void TextShaper::ShapeParagraph(std::uint32_t begin, std::uint32_t end, ShapedText& out) {
    ShapedParagraph paragraph;
    paragraph.glyphBegin = static_cast<std::uint32_t>(out.glyphs.size());
    paragraph.textBegin = offsets_[begin];
    // A "\r\n" ends the line's text before its "\r".
    const bool crlf = end > begin && codePoints_[end - 1] == '\r' && kinds_[end - 1] == Kind::Dropped;
    // For "ab\r\n" end is 3, the index of the "\n", and the text ends at offset 2.
    paragraph.textEnd = offsets_[crlf ? end - 1 : end];

    FindClusters(begin, end);
    for (Cluster& cluster : clusters_) {
        cluster.font = FontFor(cluster);
        // Format characters (joiners, marks of direction, the byte-order mark) draw nothing anyway.
        if (cluster.font < 0 && Category(codePoints_[cluster.begin]) != HB_UNICODE_GENERAL_CATEGORY_FORMAT) {
            ++out.missingGlyphs;
        }
    }
    ResolveScripts();
    FindBreaks();

    for (std::size_t first = 0; first < clusters_.size();) {
        // A cluster without a font yields no glyphs and also splits the run around it.
        if (clusters_[first].font < 0) {
            ++first;
            continue;
        }
        std::size_t last = first + 1;
        // ShapeRun passes HarfBuzz one solid range of code points. The last condition ends the run
        // at a gap left by a dropped control character, which would otherwise be shaped along with
        // its neighbours.
        while (last < clusters_.size() && clusters_[last].font == clusters_[first].font &&
               clusters_[last].script == clusters_[first].script && clusters_[last].begin == clusters_[last - 1].end) {
            ++last;
        }
        ShapeRun(first, last, out);
        first = last;
    }
    MarkBreaks(paragraph.glyphBegin, out);
    paragraph.glyphEnd = static_cast<std::uint32_t>(out.glyphs.size());
    out.paragraphs.push_back(paragraph);
}

// Groups code points into clusters, each a half-open range of indices. A joining code point at the
// start of a paragraph, or just after a dropped one, has nothing to attach to and starts a cluster
// itself.
void TextShaper::FindClusters(std::uint32_t begin, std::uint32_t end) {
    clusters_.clear();
    bool afterJoiner = false;
    for (std::uint32_t i = begin; i < end; ++i) {
        if (kinds_[i] == Kind::Dropped) {
            afterJoiner = false;
            continue;
        }
        const std::uint32_t c = codePoints_[i];
        bool joins = false;
        if (!clusters_.empty() && clusters_.back().end == i) {
            const Cluster& last = clusters_.back();
            // Only a cluster of exactly one indicator takes a second, so four indicators in a row
            // make two flags and a third one left over stands alone.
            const bool loneIndicator = last.end - last.begin == 1 && IsRegionalIndicator(codePoints_[last.begin]);
            // Variation selectors and the keycap are marks by category, so IsMark covers them. In
            // U+1F469 U+200D U+1F4BB the joiner attaches to the first emoji and afterJoiner then
            // pulls in the second, giving one cluster of three.
            joins = afterJoiner || IsMark(c) || c == kZeroWidthJoiner || IsSkinTone(c) || IsTag(c) ||
                    (loneIndicator && IsRegionalIndicator(c));
        }
        if (joins) {
            clusters_.back().end = i + 1;
        } else {
            clusters_.push_back(Cluster{i, i + 1});
        }
        afterJoiner = c == kZeroWidthJoiner;
    }
}

int TextShaper::FontFor(const Cluster& cluster) const {
    // Only the base is looked up in the fonts. A mark that the chosen font lacks shows up later as
    // glyph 0 in ShapeRun.
    const std::uint32_t base = codePoints_[cluster.begin];
    bool emoji = IsEmojiByDefault(base);
    for (std::uint32_t i = cluster.begin + 1; i < cluster.end; ++i) {
        const std::uint32_t c = codePoints_[i];
        if (c == kEmojiPresentation || c == kZeroWidthJoiner || c == kCombiningKeycap || IsSkinTone(c) || IsTag(c)) {
            emoji = true;
        }
    }
    // A separate pass, so that a text selector wins wherever it stands in the cluster. U+231A is
    // an emoji by default, but followed by U+FE0E it goes to the first font that has it, colour or
    // not.
    for (std::uint32_t i = cluster.begin + 1; i < cluster.end; ++i) {
        if (codePoints_[i] == kTextPresentation) emoji = false;
    }
    if (emoji) {
        for (int font = 0; font < fonts_.size(); ++font) {
            if (fonts_.colour(font) && fonts_.GlyphFor(font, base) != 0) return font;
        }
    }
    // Also reached by an emoji that no colour font has, so that it is still drawn if some other
    // font can.
    for (int font = 0; font < fonts_.size(); ++font) {
        if (fonts_.GlyphFor(font, base) != 0) return font;
    }
    return -1;
}

// Punctuation, digits and marks belong to no script of their own: they take the script of the
// text around them (before, else after), so that they shape in the same run.
void TextShaper::ResolveScripts() {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t previous = HB_SCRIPT_INVALID;
    for (Cluster& cluster : clusters_) {
        hb_script_t script = hb_unicode_script(unicode, codePoints_[cluster.begin]);
        if (IsStrongScript(script)) {
            previous = script;
        } else if (previous != HB_SCRIPT_INVALID) {
            script = previous;
        }
        cluster.script = static_cast<std::uint32_t>(script);
    }
    // After the forward pass only clusters ahead of the first strong script are still unresolved.
    // In "(abc)" the ")" became Latin going forward and the "(" becomes Latin here. Text with no
    // strong script at all, such as "123", ends up as Common.
    hb_script_t next = HB_SCRIPT_COMMON;
    for (auto it = clusters_.rbegin(); it != clusters_.rend(); ++it) {
        const auto script = static_cast<hb_script_t>(it->script);
        if (IsStrongScript(script)) {
            next = script;
        } else {
            it->script = static_cast<std::uint32_t>(next);
        }
    }
}

void TextShaper::FindBreaks() {
    // Entry 0 stays false: a paragraph's first cluster starts a line anyway.
    breakBefore_.assign(clusters_.size(), false);
    for (std::size_t i = 1; i < clusters_.size(); ++i) {
        const std::uint32_t before = codePoints_[clusters_[i - 1].begin];
        const std::uint32_t after = codePoints_[clusters_[i].begin];
        // No break before a space, so a break falls after the last of several: in "a  b" only "b"
        // may start a line.
        if (IsBreakingSpace(after)) continue;
        // After a space the no-start and no-end sets are not consulted. Between other characters
        // at least one must be ideographic, so "ab" never splits, while "。「" may split between the
        // two marks.
        breakBefore_[i] = IsBreakingSpace(before) || ((IsIdeographic(before) || IsIdeographic(after)) &&
                                                      !IsIn(kNoLineStart, after) && !IsIn(kNoLineEnd, before));
    }
}

// Expects clusters that are adjacent and share the first one's font and script, as ShapeParagraph
// groups them.
void TextShaper::ShapeRun(std::size_t firstCluster, std::size_t endCluster, ShapedText& out) {
    const Cluster& first = clusters_[firstCluster];
    const std::uint32_t begin = first.begin;
    const std::uint32_t end = clusters_[endCluster - 1].end;
    hb_buffer_clear_contents(buffer_);
    // The whole text goes in as context, so that shaping at the run's edges sees its neighbours.
    hb_buffer_add_codepoints(buffer_, codePoints_.data(), static_cast<int>(codePoints_.size()), begin,
                             static_cast<int>(end - begin));
    const auto script = static_cast<hb_script_t>(first.script);
    // Whatever is not right to left, including Common and scripts for which HarfBuzz gives no
    // direction, is shaped left to right.
    const bool rightToLeft = hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL;
    // Clearing the buffer also reset its direction, script and language, so they are set again for
    // each run.
    hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, script);
    hb_buffer_set_language(buffer_, language_);
    hb_shape(fonts_.shapingFont(first.font), buffer_, nullptr, 0);
    // HarfBuzz gives glyphs in the order they are drawn; lines break in the order they are read.
    if (rightToLeft) hb_buffer_reverse(buffer_);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
    const float em = emPerUnit_[static_cast<std::size_t>(first.font)];
    for (unsigned i = 0; i < count; ++i) {
        if (infos[i].codepoint == 0) {  // .notdef: the font lacks a mark of the character
            ++out.missingGlyphs;
            continue;
        }
        ShapedGlyph glyph;
        // After shaping, this field holds a glyph index of the font and no longer a Unicode value.
        glyph.glyph = infos[i].codepoint;
        glyph.font = static_cast<std::uint16_t>(first.font);
        // The cluster value is an index into codePoints_. A ligature carries the index of its
        // first character, so an "fi" glyph points at the "f".
        glyph.textOffset = offsets_[infos[i].cluster];
        // Correct as long as HarfBuzz reports font units, its default scale: an advance of 600 in
        // a 1000-unit font becomes 0.6 em.
        glyph.advance = static_cast<float>(positions[i].x_advance) * em;
        glyph.xOffset = static_cast<float>(positions[i].x_offset) * em;
        glyph.yOffset = static_cast<float>(positions[i].y_offset) * em;
        out.glyphs.push_back(glyph);
        glyphCodePoint_.push_back(infos[i].cluster);
        rightToLeft_.push_back(rightToLeft);
    }
}

// Walks glyphs and clusters together in one pass. This relies on code point indices that never
// decrease within a paragraph, which is why ShapeRun reverses right-to-left runs first.
void TextShaper::MarkBreaks(std::size_t firstGlyph, ShapedText& out) {
    std::size_t cluster = 0;
    for (std::size_t g = firstGlyph; g < out.glyphs.size(); ++g) {
        const std::uint32_t at = glyphCodePoint_[g];
        ShapedGlyph& glyph = out.glyphs[g];
        // The first test keeps a paragraph's opening glyph from being compared with the last glyph
        // of the paragraph before.
        const bool start = g == firstGlyph || at != glyphCodePoint_[g - 1];
        // A break before any character from the previous glyph's up to this one lands here
        // (characters that drew nothing pass theirs on).
        bool breakHere = false;
        // Say clusters 0 to 3 are "a", a space, a character no font has, and "b". The break
        // belongs to cluster 2, which has no glyph. At the glyph for "b" the loop consumes
        // clusters 2 and 3, so "b" receives the break.
        while (cluster < clusters_.size() && clusters_[cluster].begin <= at) {
            if (g > firstGlyph && clusters_[cluster].begin > glyphCodePoint_[g - 1] && breakBefore_[cluster]) {
                breakHere = true;
            }
            ++cluster;
        }
        glyph.flags = 0;
        if (start) glyph.flags |= ShapedGlyph::kClusterStart;
        if (start && breakHere) glyph.flags |= ShapedGlyph::kBreakBefore;
        if (IsBreakingSpace(codePoints_[at])) glyph.flags |= ShapedGlyph::kSpace;
        if (rightToLeft_[g]) glyph.flags |= ShapedGlyph::kRightToLeft;
    }
}

}  // namespace tuvik
