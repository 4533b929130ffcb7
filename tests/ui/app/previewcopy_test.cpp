// The preview copy's base: where the tag goes, when it is left out, and the folder's URL.
#include "app/previewcopy.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <string>

using app::folderUrl;
using app::withBaseHref;

// One table gives a page and what it becomes. The tag goes after <head>, else after <html>, else
// after the document type, else at the start, but behind a byte-order mark.
TEST(PreviewCopy, TheBaseGoesIntoTheHeadOrWhereTheHeadWouldBe)
{
    const std::string base = "<base href=\"file:///s/\">";
    const struct
    {
        // Printed when the case fails, as the pages themselves are hard to tell apart.
        const char *intent;
        std::string page;
        std::string expected;
    } cases[] = {
        {"nominal: right after <head>", "<html><head><title>t</title></head>",
         "<html><head>" + base + "<title>t</title></head>"},
        {"nominal: <head> with attributes, any case", "<HTML>\r\n<Head lang=ru>\r\n<p>x",
         "<HTML>\r\n<Head lang=ru>" + base + "\r\n<p>x"},
        {"nominal: no head: after <html>", "<!DOCTYPE html><html lang=\"ru\"><body>x",
         "<!DOCTYPE html><html lang=\"ru\">" + base + "<body>x"},
        {"nominal: the doctype stays first", "<!doctype html>\n<p>x</p>",
         "<!doctype html>" + base + "\n<p>x</p>"},
        {"nominal: a fragment: at the start", "<p><img src=\"a.png\"></p>",
         base + "<p><img src=\"a.png\"></p>"},
        {"nominal: plain text", "just text", base + "just text"},
        {"nominal: empty", "", base},
        {"nominal: a byte-order mark stays first", "\xEF\xBB\xBF<p>x",
         "\xEF\xBB\xBF" + base + "<p>x"},
        {"nominal: a byte-order mark before the head", "\xEF\xBB\xBF<head>",
         "\xEF\xBB\xBF<head>" + base},
        {"robustness: a head in a comment is passed over", "<!-- <head> --><html><head></head>",
         "<!-- <head> --><html><head>" + base + "</head>"},
        {"robustness: a head after the body is not looked for", "<body><head>",
         base + "<body><head>"},
        {"robustness: <header> is not <head>", "<header>x", base + "<header>x"},
        {"robustness: the page's own base wins", "<head><BASE href=\"http://a/\">",
         "<head><BASE href=\"http://a/\">"},
        {"early endings: an unclosed comment", "<!-- x", base + "<!-- x"},
        {"early endings: an unclosed head tag", "<html><head", "<html>" + base + "<head"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withBaseHref(c.page, "file:///s/"), c.expected) << c.intent;
    // An empty address adds no tag at all, unlike the empty page above, which still gets one.
    EXPECT_EQ(withBaseHref("<p>x", ""), "<p>x") << "no folder: the page as it is";
}

TEST(PreviewCopy, TheFolderUrlReadsAsTheFolderInAnyEncoding)
{
    // The name holds non-ASCII letters, a space and the characters that mean something in an
    // attribute or a URL. The percent sign must itself be escaped, or "%/" would be a broken
    // escape.
    const std::string folder = "/home/u/Мои сайты/a&b\"c%/";
    const std::string url = folderUrl(folder);
    // Plain ASCII reads the same whatever encoding the page declares. The cast is needed because
    // char may be signed, and a negative byte would pass as less than 0x80.
    for (const char c : url)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << url;
    EXPECT_EQ(url.find_first_of(" \"&<>"), std::string::npos) << url;
    // Strict mode rejects a malformed URL where the default mode would try to repair it.
    const QUrl parsed = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    ASSERT_TRUE(parsed.isValid()) << url;
    EXPECT_EQ(parsed.toLocalFile().toStdString(), folder);
    // A relative link keeps the whole folder only because the URL ends in a slash; otherwise the
    // link would replace the last folder name.
    EXPECT_EQ(parsed.resolved(QUrl(QStringLiteral("img/p.png"))).toLocalFile().toStdString(),
              folder + "img/p.png");
}
