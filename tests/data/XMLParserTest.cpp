/*
 * Writes small XML texts to a temporary folder, reads them back through the mounted file system,
 * and compares a flat listing of the parser's output with the expected one. Parse does the whole
 * round trip: it mounts, opens, pulls elements until NextElement returns false, then adds the
 * error, if one was kept. The tests go from well-formed input to first errors, very long shapes, a
 * stop asked during reading, and files that cannot be opened or decoded.
 */
#include "support/AskedLoadStop.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::TempDir;

namespace {

// Parses a text written as a loose file and lists what came out: "<name a=v>", "</name>", "'text'",
// "?pi", "!comment"; an error ends the list with "ERROR line: text".
std::string Parse(const std::string& xml, bool comments = false, bool instructions = false)
{
    TempDir dir;
    dir.write("doc.xml", xml);
    // The mount table has to exist before a folder can be mounted in it.
    vorn::vfs::CreateMountTable();
    vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str()));
    std::string out;
    {
        // The inner block ends the parser's life before the mount table is destroyed below.
        Quodle::XMLParser parser;
        parser.SetReturnComments(comments);
        parser.SetReturnInstructions(instructions);
        // Written as doc.xml and opened as DOC.xml, so these cases also depend on a lookup that
        // matches names differing in case.
        if (parser.OpenFile(nstd::string("DOC.xml"))) {
            Quodle::XMLElement element;
            while (parser.NextElement(element)) {
                switch (element.kind) {
                case Quodle::XMLElement::kStart:
                    out += "<" + std::string(element.value.c_str());
                    for (const auto& attribute : element.attributes)
                        out += " " + std::string(attribute.name.c_str()) + "=" + attribute.value.c_str();
                    out += ">";
                    break;
                case Quodle::XMLElement::kEnd:
                    out += "</" + std::string(element.value.c_str()) + ">";
                    break;
                case Quodle::XMLElement::kText:
                    out += "'" + std::string(element.value.c_str()) + "'";
                    break;
                case Quodle::XMLElement::kInstruction:
                    out += "?" + std::string(element.value.c_str());
                    break;
                case Quodle::XMLElement::kComment:
                    out += "!" + std::string(element.value.c_str());
                    break;
                }
            }
        }
        // NextElement returns false both at a normal end and on failure, so only HasFailed tells
        // them apart. Elements listed before the failure stay in the result.
        if (parser.HasFailed())
            out += "ERROR " + std::to_string(parser.GetCurrentLineNum()) + ": "
                + parser.GetErrorText().c_str();
    }
    vorn::vfs::DestroyMountTable();
    return out;
}

TEST(XMLParserTest, ReadsElementsOneAtATime)
{
    struct Case {
        const char* xml;
        const char* expected;
    };
    // A self-closing tag gives a start and an end. A repeated attribute keeps its last value. Only
    // double quotes group a value: x='q r' splits at the space into x with value 'q and a second
    // attribute r' with no value. Outside quotes, runs of white space in text shrink to one space
    // and the edges are trimmed; unknown entities such as &copy; stay as written.
    const Case cases[] = {
        { "<a><b/></a>", "<a><b></b></a>" },
        { "<a x=\"1\" y = 2 z/>", "<a x=1 y=2 z=></a>" },
        { "<a x=\"1\" x=\"2\"></a>", "<a x=2></a>" },
        { "<a x='q r'></a>", "<a x='q r'=></a>" },
        { "<a x=\"p/\" ></a>", "<a x=p/></a>" },
        { "<a x=p/></a>", "<a x=p></a>ERROR 1: Unexpected End" },
        { "<a x=\"1\" /><b/>", "<a x=1></a><b></b>" },
        { "<s>  a   b\n\tc  </s>", "<s>'a b c'</s>" },
        { "<s>a &lt; b &amp;&quot;&apos;&gt;&nbsp;x&cr;y &copy; &#65; &ampx</s>",
            "<s>'a < b &\"'> x\ny &copy; &#65; &ampx'</s>" },
        { "<s v=\"&lt;&amp;\">\"  quoted  <text> \"</s>", "<s v=<&>'\"  quoted  <text> \"'</s>" },
        { "<?xml version=\"1.0\"?><!-- note --><a/>", "<a></a>" },
        { "<a/><b/>", "<a></a><b></b>" },
        { "\xef\xbb\xbf<a>t</a>  \n", "<a>'t'</a>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.xml), c.expected) << c.xml;
    // With both switches on, the same kinds of piece that the table above drops are handed out,
    // and "--" inside a comment does not end it.
    EXPECT_EQ(Parse("<?pi data?><!-- a -- b --><a/>", true, true), "?pi data! a -- b <a></a>");
}

TEST(XMLParserTest, KeepsTheFirstErrorWithItsLine)
{
    struct Case {
        const char* xml;
        const char* expected;
    };
    // Lines count from 1, at the place where reading stopped: the mismatched </a> follows two line
    // breaks, hence 3. A start tag is listed only once it is complete, so "<a <b>" yields nothing
    // before its error, and text cut short by an error is not handed out either.
    const Case cases[] = {
        { "<a>\n<b>\n</a>", "<a><b>ERROR 3: End 'a' Doesn't Match Start 'b'" },
        { "<a></a></a>", "<a></a>ERROR 1: Unexpected End" },
        { "<a>x > y</a>", "<a>ERROR 1: Unexpected '>'" },
        { "<a <b>", "ERROR 1: Unexpected '<'" },
        { "<a>x\x01y</a>", "<a>ERROR 1: Illegal Character" },
        { "<a>\n\ntext", "<a>ERROR 3: Unexpected End of File" },
        { "<a x=\"1", "ERROR 1: Unexpected End of File" },
        { "<?never closed", "ERROR 1: Unexpected end of file in istruction" },
        { "<!-- never closed ->", "ERROR 1: Unexpected end of file in comments" },
        { "abcd", "ERROR 1: File too small - invalid xml" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.xml), c.expected) << c.xml;
}

// Shapes that a hostile file can grow as long as it likes, each read in one pass: elements nested
// or named past the longest path of open elements are an error, a long run of "&" stays text, and
// a tag of very many attributes still finds the one named twice.
TEST(XMLParserTest, LongShapesAreReadInOnePass)
{
    // A slash and 1023 letters make a path of 1024 bytes, the longest accepted. One more letter
    // fails before the start element is handed out.
    const std::string longest(1023, 'n');
    EXPECT_EQ(Parse("<" + longest + "/>"), "<" + longest + "></" + longest + ">");
    EXPECT_EQ(Parse("<" + longest + "n/>"), "ERROR 1: Elements Nested Too Deeply");
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    std::string open;
    for (int i = 0; i < 512; ++i) // "/a" each, 1024 bytes
        open += "<a>";
    // The 513th "<a>" would bring the path to 1026 bytes, so the error is about nesting and not
    // about the missing end tags.
    EXPECT_EQ(Parse(deep), open + "ERROR 1: Elements Nested Too Deeply");

    // No "&" here begins a known entity. Searching ahead for an entity's end from each one would
    // take time growing with the square of the length.
    const std::string ampersands(1 << 20, '&');
    EXPECT_EQ(Parse("<s>" + ampersands + "</s>"), "<s>'" + ampersands + "'</s>");

    std::string tag = "<a";
    std::string expected = "<a x0=again";
    for (int i = 0; i < 100000; ++i) {
        tag += " x" + std::to_string(i);
        // x0 is left out because expected already holds it with its later value: a repeated
        // attribute changes in place and stays first.
        if (i > 0)
            expected += " x" + std::to_string(i) + "=";
    }
    EXPECT_EQ(Parse(tag + " x0=again/>"), expected + "></a>");
}

// A quit asked ends the reading at the file's next piece, as a failure: what came before it is all
// that is read.
TEST(XMLParserTest, AQuitAskedStopsTheReading)
{
    std::string xml = "<list>";
    for (int i = 0; i < 1000; ++i)
        xml += "<item/>";
    xml += "</list>";
    std::string stopped;
    {
        // The stop is in force while this object lives, so the block must close before the last
        // Parse, which has to read the file to its end.
        testing_support::AskedLoadStop stop;
        stopped = Parse(xml);
    }
    const std::size_t error = stopped.find("ERROR 1: Loading stopped");
    ASSERT_NE(error, std::string::npos) << stopped;
    EXPECT_EQ(stopped.size(), error + std::string("ERROR 1: Loading stopped").size());
    // The full listing would be over 13000 characters, so fewer than 1000 shows the reading ended
    // early.
    EXPECT_LT(stopped.size(), 1000u);
    EXPECT_EQ(Parse(xml).find("ERROR"), std::string::npos);
}

TEST(XMLParserTest, RefusesWhatItCannotRead)
{
    testing_support::MessageBoxRecorder boxes;
    // Nothing is mounted in this table, so the lookup of missing.xml has to fail.
    vorn::vfs::CreateMountTable();
    {
        Quodle::XMLParser parser;
        EXPECT_FALSE(parser.OpenFile(nstd::string("missing.xml")));
        EXPECT_EQ(std::string(parser.GetErrorText().c_str()), "Unable to open file missing.xml");
        Quodle::XMLElement element;
        EXPECT_FALSE(parser.NextElement(element));
    }
    vorn::vfs::DestroyMountTable();
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // Opening still succeeds, and one element with an empty-looking name comes out before the
    // error.
    EXPECT_EQ(Parse(std::string("\xff\xfe<\0a\0/\0>\0", 10)), "<>ERROR 1: Illegal Character");
    // A single box for the whole test means that the missing file raised none.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("UTF-16LE not supported: DOC.xml"), std::string::npos)
        << boxes.boxes()[0].text;
}

} // namespace
