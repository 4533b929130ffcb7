/*
 * Makes the HTML that the benchmarks feed to the engine, in two shapes: a run of whole pages with
 * varied markup, or one long line crowded with tags. Both take their choices from a seeded
 * generator, whose state advances with each draw, so adding, dropping or moving a draw changes the
 * text that follows it. For pages, a writer appends lines to one buffer while an indentation depth
 * follows the nesting, and the text inside the elements comes from helpers that return strings.
 * The dense line needs no writer: it draws tags and filler straight into a single string.
 */
#include "htmlcorpus.h"

#include <array>
#include <random>
#include <string_view>

namespace bench {

namespace {

// Draws from std::mt19937 directly: its sequence is fixed by the standard, unlike those of
// the distributions, so the corpus is the same everywhere.
class Dice
{
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}

    /// A number from 0 to n - 1.
    std::size_t below(std::size_t n) { return m_engine() % n; }
    // Uses up one draw whatever the outcome: chance(30) holds for the draws 0 to 29 out of 0 to
    // 99.
    bool chance(unsigned percent) { return below(100) < percent; }

    // The array must not be empty, since the draw is a remainder by its size. The element comes
    // back as a copy.
    template <typename Array> auto pick(const Array &items) { return items[below(items.size())]; }

private:
    std::mt19937 m_engine;
};

constexpr std::array<std::string_view, 6> kFaces = {"Arial",  "Verdana",     "Times New Roman",
                                                    "Tahoma", "Courier New", "MS Sans Serif"};
constexpr std::array<std::string_view, 4> kAligns = {"left", "center", "right", "justify"};
// CR LF stands here twice so that about two lines in three get it and the third a bare LF.
constexpr std::array<std::string_view, 3> kLineEnds = {"\r\n", "\r\n", "\n"};

// Builds one page at a time. The section methods raise the depth around nested lines and must
// lower it again before they return, as the depth is shared by the whole page.
class PageWriter
{
public:
    explicit PageWriter(std::uint32_t seed) : m_dice(seed) {}

    std::string page()
    {
        // Only the text and the depth start afresh. The dice carry on from the page before, which
        // is why successive pages differ.
        m_text.clear();
        m_depth = 0;
        line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        line("<HTML>");
        line("<HEAD>");
        ++m_depth;
        line("<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
        line("<TITLE>" + words(4) + "</TITLE>");
        style();
        script();
        --m_depth;
        line("</HEAD>");
        line("<BODY topmargin=\"0\" leftmargin=\"0\" bgcolor=\"#FFFFFF\">");
        const std::size_t blocks = 8 + m_dice.below(8);
        for (std::size_t i = 0; i < blocks; ++i) {
            // Six equally likely draws weight the sections: tables get 0 and 1, comments 2, lists
            // 3, and paragraphs the remaining 4 and 5.
            switch (m_dice.below(6)) {
            case 0:
            case 1:
                table();
                break;
            case 2:
                comment();
                break;
            case 3:
                list();
                break;
            default:
                paragraphs();
                break;
            }
            if (m_dice.chance(30))
                blank();
        }
        script();
        line("</BODY>");
        line("</HTML>");
        return m_text;
    }

private:
    void line(const std::string &text)
    {
        // Two spaces a level, so depth 2 gives four. A negative depth would turn into a huge count
        // in this cast.
        m_text.append(static_cast<std::size_t>(m_depth) * 2, ' ');
        if (m_dice.chance(10))
            m_text += '\t';
        m_text += text;
        if (m_dice.chance(5))
            m_text += "   ";
        m_text += m_dice.pick(kLineEnds);
    }

    // Bypasses line(), so a blank line gets neither the indentation nor a bare LF.
    void blank() { m_text += m_dice.chance(50) ? "\r\n" : "  \t\r\n"; }

    // A Cyrillic word in Windows-1251: small letters 0xE0 to 0xFF (0xFF is "ya"), at times
    // capitalised.
    std::string word()
    {
        std::string w;
        const std::size_t length = 2 + m_dice.below(9);
        for (std::size_t i = 0; i < length; ++i)
            w += static_cast<char>(0xE0 + m_dice.below(32));
        // Capitals lie 0x20 below the small letters in this code page: 0xE0 becomes 0xC0.
        if (m_dice.chance(15))
            w[0] = static_cast<char>(static_cast<unsigned char>(w[0]) - 0x20);
        return w;
    }

    std::string words(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            // No separator goes before the first word. The inner chance applies only to the 92
            // percent left over by &nbsp;, so double spaces make up about 9 percent of the gaps.
            if (i > 0)
                text += m_dice.chance(8) ? "&nbsp;" : (m_dice.chance(10) ? "  " : " ");
            if (m_dice.chance(4))
                text += m_dice.chance(50) ? "<STRONG>" + word() + "</STRONG>"
                                          : "<em>" + word() + "</em>";
            else if (m_dice.chance(3))
                text += "<a href=\"page" + std::to_string(m_dice.below(1000)) +
                        ".htm\" target=\"_blank\">" + word() + "</a>";
            else
                text += word();
        }
        return text;
    }

    // Returns the opening tag alone; the caller has to add the closing one.
    std::string font()
    {
        return "<FONT face=\"" + std::string(m_dice.pick(kFaces)) + "\" size=\"" +
               std::to_string(1 + m_dice.below(4)) + "\" color=\"#000080\">";
    }

    void style()
    {
        line("<STYLE type=\"text/css\">");
        line("<!--");
        ++m_depth;
        line("body { font-family: Arial, sans-serif; margin: 0; }");
        line("td.cell { padding: 2px; border: 1px solid #C0C0C0; }");
        line("p  { text-indent: 1em; }");
        --m_depth;
        line("-->");
        line("</STYLE>");
    }

    void script()
    {
        line("<SCRIPT language=\"JavaScript\">");
        line("<!--");
        ++m_depth;
        line("var title = \"" + words(3) + "\";");
        line("function show(n) { if (n > 0) { window.status = \"" + words(2) + "\"; } }");
        line("// " + words(4));
        --m_depth;
        line("//-->");
        line("</SCRIPT>");
    }

    void comment()
    {
        // Half the comments close on their own line; the others stay open across a line end, with
        // the closing mark on the second line.
        if (m_dice.chance(50)) {
            line("<!-- " + words(5) + " -->");
            return;
        }
        line("<!-- " + words(3));
        line(words(4) + " -->");
    }

    void paragraphs()
    {
        const std::size_t count = 1 + m_dice.below(4);
        for (std::size_t i = 0; i < count; ++i) {
            // The value brings its own leading space, so that an empty one leaves a plain <P>.
            const std::string align =
                m_dice.chance(50) ? " align=\"" + std::string(m_dice.pick(kAligns)) + "\"" : "";
            // The first line ends inside the tag, which the second one closes. Such a paragraph
            // has no font tag and skips the chance of a quotation below.
            if (m_dice.chance(10)) {
                // A tag broken over two lines.
                line("<P" + align);
                line("class=\"text\">" + words(8 + m_dice.below(20)) + "</P>");
                continue;
            }
            line("<P" + align + ">" + font() + words(8 + m_dice.below(30)) + "</FONT></P>");
            if (m_dice.chance(20))
                line("<BLOCKQUOTE>" + words(10) + "</BLOCKQUOTE>");
        }
    }

    void list()
    {
        line("<UL>");
        ++m_depth;
        const std::size_t count = 2 + m_dice.below(6);
        for (std::size_t i = 0; i < count; ++i)
            line("<LI>" + words(3 + m_dice.below(6)) + "</LI>");
        --m_depth;
        line("</UL>");
    }

    void table()
    {
        line("<TABLE width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">");
        ++m_depth;
        const std::size_t rows = 2 + m_dice.below(6);
        const std::size_t columns = 2 + m_dice.below(3);
        for (std::size_t r = 0; r < rows; ++r) {
            line("<TR valign=\"top\">");
            ++m_depth;
            for (std::size_t c = 0; c < columns; ++c) {
                // The width is a whole-number share: three columns get 33% each, 99% together.
                // There are at least two columns, so the division is never by zero.
                line("<TD width=\"" + std::to_string(100 / columns) + "%\" align=\"" +
                     std::string(m_dice.pick(kAligns)) + "\" class=\"cell\">" + font() +
                     words(1 + m_dice.below(6)) + "</FONT>&nbsp;</TD>");
            }
            --m_depth;
            line("</TR>");
        }
        --m_depth;
        line("</TABLE>");
        if (m_dice.chance(30))
            line("<IMG src=\"pic" + std::to_string(m_dice.below(100)) +
                 ".gif\" width=\"88\" height=\"31\" hspace=\"4\" vspace=\"4\" border=\"0\">");
    }

    Dice m_dice;
    std::string m_text;
    int m_depth = 0;
};

} // namespace

std::string generateCorpus(std::size_t targetBytes, std::uint32_t seed)
{
    PageWriter writer(seed);
    std::string corpus;
    // Pages are added whole, so the result may pass the target by part of a page; the spare 64 KB
    // takes up such an overshoot without another allocation.
    corpus.reserve(targetBytes + 65536);
    while (corpus.size() < targetBytes)
        corpus += writer.page();
    return corpus;
}

std::string generateDenseLine(std::size_t targetBytes, std::size_t tagCount, std::uint32_t seed)
{
    Dice dice(seed);
    // Tags are drawn independently of one another, so opening and closing ones need not pair up.
    constexpr std::array<std::string_view, 10> kTags = {
        "<p>",
        "</p>",
        "<font face=\"Arial\" size=\"2\">",
        "</font>",
        "<td width=\"50%\" align=\"left\">",
        "</td>",
        "<!-- c -->",
        "<strong>",
        "</strong>",
        "<a href=\"x.htm\" target=\"_top\">",
    };
    std::string line;
    line.reserve(targetBytes + 256);
    // The tag count must not be zero. 5,000,000 bytes with 100,000 tags give 50 bytes for each tag
    // and its text together.
    const std::size_t textPerTag = targetBytes / tagCount;
    for (std::size_t i = 0; i < tagCount; ++i) {
        const std::string_view tag = dice.pick(kTags);
        line += tag;
        // Text between the tags: Cyrillic letters, runs of spaces and &nbsp;.
        const std::size_t want = textPerTag > tag.size() ? textPerTag - tag.size() : 1;
        // Counts bytes: with a share of 50, <p> leaves 47 to fill. The last piece goes in whole,
        // so &nbsp; begun at 46 ends at 52, and the line can come out longer than the target.
        for (std::size_t n = 0; n < want;) {
            if (dice.chance(10)) {
                line += "&nbsp;";
                n += 6;
            } else if (dice.chance(15)) {
                line += "   ";
                n += 3;
            } else {
                // 0xC0 to 0xFF covers capital and small Cyrillic letters alike, and no line end is
                // among them.
                line += static_cast<char>(0xC0 + dice.below(64));
                ++n;
            }
        }
    }
    return line;
}

} // namespace bench
