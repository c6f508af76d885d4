#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "import/xml/xml_parser.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

using testing::Sandbox;

// Loads Windows-1251 bytes made from UTF-8 source text.
const TXMLItem& Load(TECXMLParser& parser, std::string_view utf8) {
  parser.LoadFromBytes(Utf8ToCp1251(utf8));
  return parser.Root();
}

std::vector<std::string> Params(const TXMLItem& item) {
  std::vector<std::string> out;
  for (int i = 0; i < item.ParamCount(); ++i) out.emplace_back(item.Param(i));
  return out;
}

// A flat text of a tree, to compare two readings.
std::string Describe(const TXMLItem& item) {
  std::string out =
      std::string(item.Name()) + "|" + std::string(item.Text()) + "|" + std::string(item.CData());
  for (int i = 0; i < item.ParamCount(); ++i) out += "|" + std::string(item.Param(i));
  out += "(";
  for (int i = 0; i < item.SubItemCount(); ++i) out += Describe(item.SubItem(i));
  return out + ")";
}

TEST(XmlReaderTest, BuildsTreeOfElementsFromFileBytes) {
  Sandbox sandbox;
  const std::string path =
      sandbox.WriteCp1251("a.xml", "<PBR>\n<GOU>\n<N>Объект 1</N>\n</GOU>\n</PBR>\n");
  TECXMLParser parser;
  parser.LoadFromFile(path);
  const TXMLItem& root = parser.Root();
  EXPECT_EQ(root.Name(), "PBR");
  EXPECT_EQ(root.Parent(), nullptr);
  ASSERT_EQ(root.SubItemCount(), 1);
  const TXMLItem& gou = root.SubItem(0);
  EXPECT_EQ(gou.Name(), "GOU");
  EXPECT_EQ(gou.Parent(), &root);
  EXPECT_EQ(gou.Parser(), &parser);
  ASSERT_EQ(gou.Count(), 1);
  EXPECT_EQ(gou.SubItem(0).Name(), "N");
  EXPECT_EQ(gou.SubItem(0).Text(), "Объект 1");  // Windows-1251 bytes held as UTF-8
  EXPECT_EQ(gou.SubItem(0).SubItemCount(), 0);
  EXPECT_EQ(root.Text(), "");
}

TEST(XmlReaderTest, NormalisesElementText) {
  struct Case {
    const char* xml;
    const char* text;
  };
  const Case cases[] = {
      {"<a>a  &amp;lt; b</a>", "a &lt; b"},  // blanks first, "&amp;" decoded last
      {"<a>12\r\n34</a>", "1234"},           // CR LF pair removed without a blank
      {"<a>12\n\r34</a>", "1234"},           // LF CR pair too
      {"<a>1\n2\r3</a>", "1\n2\r3"},         // a lone line break stays
      {"<a> \t\r\n x\ty \r\n</a>", "x\ty"},  // no blanks at either end
      {"<a>&lt;&gt;&quot;&amp;&apos;&#65;</a>", "<>\"&&apos;&#65;"},  // four entities only
      {"<a>&AMP;</a>", "&AMP;"},                                      // exact case
      {"<a>x<b/>y<c></c>z</a>", "x\r\ny\r\nz"},  // texts around children joined by CR LF
  };
  for (const Case& c : cases) {
    TECXMLParser parser;
    EXPECT_EQ(Load(parser, c.xml).Text(), c.text) << c.xml;
  }
}

TEST(XmlReaderTest, ReadsAttributesInOrderUnquotedAndDecoded) {
  struct Case {
    const char* xml;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {R"(<a Value="2007-03-15T00:30:00+03:00">)", {"Value=2007-03-15T00:30:00+03:00"}},
      {R"(<a v="x y" w="1">)", {"v=x y", "w=1"}},
      {R"(<a v='x'>)", {"v='x'"}},            // single quotes mean nothing
      {R"(<a v="">)", {"v=\"\""}},            // not longer than 2: keeps its quotes
      {R"(<a v=" &lt;1&gt; ">)", {"v=<1>"}},  // trimmed inside the quotes, decoded
      {R"(<a v="x"/>)", {"v=x"}},
      {R"(<a v="x" />)", {"v=x"}},
      {"<a\r\n  v=\"1\"\r\n  w=\"2\">", {"v=1", "w=2"}},  // a tag over several lines
      {R"(<a v=>)", {"v="}},                              // nothing after "="
      {R"(<a v>)", {"v="}},                               // no "=" at all
      {R"(<a v=1=2>)", {"v=1=2"}},                        // split at the first "="
      {R"(<a>)", {}},
  };
  for (const Case& c : cases) {
    TECXMLParser parser;
    const std::string tag = c.xml;
    const TXMLItem& root = Load(parser, "<r>" + tag + (tag.ends_with("/>") ? "" : "</a>") + "</r>");
    ASSERT_EQ(root.SubItemCount(), 1) << c.xml;
    EXPECT_EQ(root.SubItem(0).Name(), "a") << c.xml;
    EXPECT_EQ(Params(root.SubItem(0)), c.params) << c.xml;
  }
}

TEST(XmlReaderTest, EmptyElementsAndLineBreakTags) {
  TECXMLParser parser;
  const TXMLItem& root = Load(parser, "<r><br/><BR/><x v=\"1\"/><br /><y/></r>");
  ASSERT_EQ(root.SubItemCount(), 3);
  EXPECT_EQ(root.SubItem(0).Name(), "x");
  EXPECT_EQ(root.SubItem(1).Name(), "br");  // with a blank it is an element
  EXPECT_EQ(root.SubItem(2).Name(), "y");
  EXPECT_EQ(root.SubItem(0).SubItemCount(), 0);
}

TEST(XmlReaderTest, CommentRunsToItsClosingDashesAndCDataIsReadWhole) {
  TECXMLParser parser;
  const TXMLItem& root = Load(
      parser, "<r><!-- a > b --><c><![CDATA[ x > <y> ]]></c><d><![CDATA[1]]><![CDATA[2]]></d></r>");
  EXPECT_EQ(root.Text(), "");
  ASSERT_EQ(root.SubItemCount(), 2);
  EXPECT_EQ(root.SubItem(0).CData(), " x > <y> ");
  EXPECT_EQ(root.SubItem(0).Text(), "");
  EXPECT_EQ(root.SubItem(0).SubItemCount(), 0);
  EXPECT_EQ(root.SubItem(1).CData(), "2");  // the last section wins
}

TEST(XmlReaderTest, MarkupInsideACommentIsNotRead) {
  // Each document holds the elements a, then b with the text 2; the comments
  // hold markup that an end at the first ">" would turn into elements or text.
  const std::string long_comment = "<!--\n" + std::string(5000, 'x') + "\n<a>\n-->";
  const char* const cases[] = {
      "<r><a/><!-- <Time v=\"1\"><P>9</P></Time> --><b>2</b></r>",
      "<r><a/><!--<b>1</b>--><b>2</b></r>",
      "<r><!-- <x> --><a/><!-- </r> --><b>2</b></r>",
      "<r><a/><!---><b>1</b>--><b>2</b></r>",  // "<!--->" does not end at once
      "<r><a/><!----><b>2</b></r>",            // the shortest comment
      "<r><a/><!-- a -- > b --><b>2</b></r>",
      "<!-- <s> --><r><a/><b>2</b></r><!-- <t/> -->",  // around the document element
  };
  std::vector<std::string> documents(std::begin(cases), std::end(cases));
  // A comment across the 4096-byte window.
  documents.push_back("<r>\n<a/>\n" + long_comment + "\n<b>2</b>\n</r>\n");
  for (const std::string& xml : documents) {
    for (bool large : {false, true}) {
      TECXMLParser parser;
      parser.SetDefaultLargeTokenizer(large);
      const TXMLItem& root = Load(parser, xml);
      EXPECT_EQ(root.Name(), "r") << xml;
      EXPECT_EQ(root.Text(), "") << xml;
      ASSERT_EQ(root.SubItemCount(), 2) << xml;
      EXPECT_EQ(root.SubItem(0).Name(), "a") << xml;
      EXPECT_EQ(root.SubItem(1).Name(), "b") << xml;
      EXPECT_EQ(root.SubItem(1).Text(), "2") << xml;
    }
  }
  TECXMLParser parser;
  try {
    Load(parser, "<r>\n<!-- <a> -- >\n</r>\n");
    ADD_FAILURE() << "loaded";
  } catch (const XmlParseError& e) {
    EXPECT_STREQ(e.what(), "Комментарий не закрыт до конца файла (строка 2)");
  }
}

TEST(XmlReaderTest, DocumentElementLeftOpenIsAFileCutShort) {
  // Cut as an interrupted copy leaves a file: between two tags, inside the
  // second object, after the last object, inside a comment or a tag.
  const std::string whole =
      "<PBR>\n<GOU><N>1</N><T><Time v=\"a\"/><Time v=\"b\"/></T></GOU>\n"
      "<GOU><N>2</N><T><Time v=\"a\"/><Time v=\"b\"/></T></GOU>\n</PBR>\n";
  TECXMLParser parser;
  parser.LoadFromBytes(whole);
  EXPECT_EQ(parser.Root().SubItemCount(), 2);
  for (size_t cut : {whole.find("<Time v=\"b\"/></T></GOU>\n</PBR>"), whole.find("</PBR>"),
                     whole.size() - 3, size_t{1}, whole.find("v=\"a")}) {
    for (bool large : {false, true}) {
      parser.SetDefaultLargeTokenizer(large);
      EXPECT_THROW(parser.LoadFromBytes(whole.substr(0, cut)), XmlParseError) << cut;
    }
  }
  try {
    parser.LoadFromBytes(whole.substr(0, whole.find("</PBR>")));
    ADD_FAILURE() << "loaded";
  } catch (const XmlParseError& e) {
    EXPECT_STREQ(e.what(),
                 "Файл оборван: корневой элемент PBR не закрыт до конца файла (строка 4)");
  }
  // A zero byte ends the input, so what follows it is cut off too.
  EXPECT_THROW(parser.LoadFromBytes(std::string("<r><a/>\0<b/></r>", 16)), XmlParseError);
  // A document element that is closed, or none at all, is whole.
  for (const char* xml : {"<PBR/>", "", "  \n", "<!-- <PBR> -->", "<?xml version=\"1.0\"?>\n"}) {
    EXPECT_NO_THROW(parser.LoadFromBytes(xml)) << xml;
  }
}

TEST(XmlReaderTest, DeclarationsAreNotElementsAndNoEncodingIsApplied) {
  TECXMLParser parser;
  // A file written in UTF-8 keeps its bytes: each is read as one Windows-1251 character.
  const std::string utf8_name = "Объект";
  parser.LoadFromBytes(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<?XML-STYLESHEET type=\"text/xsl\" HrEf=\"view.xsl\"?>\r\n"
      "<!DOCTYPE PBR>\r\n<PBR><N>" +
      utf8_name + "</N></PBR>");
  const TXMLItem& root = parser.Root();
  EXPECT_EQ(root.Name(), "PBR");
  EXPECT_EQ(parser.StyleSheet(), "view.xsl");
  ASSERT_EQ(root.SubItemCount(), 1);
  EXPECT_EQ(root.SubItem(0).Text(), Cp1251ToUtf8(utf8_name));
  EXPECT_NE(root.SubItem(0).Text(), utf8_name);
}

TEST(XmlReaderTest, ALineBreakInADeclarationIsDroppedOnEveryWayOfReading) {
  // Line breaks go from a declaration before it is looked at, so this one
  // names a stylesheet; the quick reading of plain tokens must agree.
  for (const bool quick : {true, false}) {
    TECXMLParser parser;
    parser.SetQuickReading(quick);
    parser.LoadFromBytes("<?xml-style\r\nsheet href=\"v.xsl\"?>\r\n<r/>");
    EXPECT_EQ(parser.StyleSheet(), "v.xsl") << quick;
  }
}

TEST(XmlReaderTest, EmptyInputAndZeroByteEndTheDocument) {
  TECXMLParser parser;
  EXPECT_EQ(Load(parser, "").Name(), "");
  EXPECT_EQ(parser.Root().SubItemCount(), 0);

  parser.LoadFromBytes(std::string("<r><a/></r>\0<b/></r>", 20));
  EXPECT_EQ(parser.Root().Name(), "r");
  EXPECT_EQ(parser.Root().SubItemCount(), 1);
}

TEST(XmlReaderTest, ZeroByteEndsTheInputWhereverItStands) {
  // A document over several 4096-byte windows with a zero byte put at one
  // place after another: the 4096-byte window, which meets the zero byte as it
  // reads, gives what the whole-input window, which looks for it first, gives.
  std::string xml = "<?xml version=\"1.0\"?>\r\n<PBR>\r\n";
  for (int i = 0; xml.size() < 9000; ++i) {
    xml += "  <GOU n=\"" + std::to_string(i) + "\">\r\n    <Name>Объект " + std::to_string(i) +
           "</Name>\r\n    <V a=\"1\">1.5</V><!-- x -->\r\n  </GOU>\r\n";
  }
  xml = Utf8ToCp1251(xml + "</PBR>\r\n");
  auto read = [](const std::string& bytes, bool large, bool quick) {
    TECXMLParser parser;
    parser.SetDefaultLargeTokenizer(large);
    parser.SetQuickReading(quick);
    try {
      parser.LoadFromBytes(bytes);
    } catch (const XmlParseError& e) {
      return std::string("error: ") + e.what();
    }
    return Describe(parser.Root());
  };
  for (size_t at = 0; at < xml.size(); at += 61) {
    std::string cut = xml;
    cut[at] = '\0';
    const std::string whole = read(cut, true, true);
    EXPECT_EQ(read(cut, false, true), whole) << at;
    EXPECT_EQ(read(cut, false, false), whole) << at;
  }
  // A zero byte in a window that has no line feed ends the input before the
  // line would be too long.
  const std::string line = "<r>\n<a>" + std::string(3000, 'x') + std::string(1, '\0') +
                           std::string(3000, 'y') + "</a></r>";
  EXPECT_EQ(read(line, false, true), read(line, true, true));
  EXPECT_EQ(read(line, false, true).rfind("error: Файл оборван", 0), 0u);
}

TEST(XmlReaderTest, NextLoadStartsFromAnEmptyTree) {
  TECXMLParser parser;
  Load(parser, "<?xml-stylesheet href=\"a.xsl\"?><PBR x=\"1\">t<GOU/><![CDATA[c]]></PBR>");
  const TXMLItem& root = Load(parser, "<PPBR/>");
  EXPECT_EQ(root.Name(), "");  // an empty element is a sub-item of the unnamed root
  ASSERT_EQ(root.SubItemCount(), 1);
  EXPECT_EQ(root.SubItem(0).Name(), "PPBR");
  EXPECT_EQ(root.ParamCount(), 0);
  EXPECT_EQ(root.Text(), "");
  EXPECT_EQ(root.CData(), "");
  EXPECT_EQ(parser.StyleSheet(), "");
}

TEST(XmlReaderTest, LineLongerThanTheWholeInputWindowFails) {
  const std::string body = "<r>" + std::string(4990, 'x') + "</r>";
  const std::string declaration = "<?xml version=\"1.0\"?>";
  TECXMLParser parser;
  try {
    parser.LoadFromBytes(declaration + body);
    FAIL() << "loaded";
  } catch (const XmlLineTooLongError& e) {
    EXPECT_STREQ(e.what(), "Line too long on line 1");
  }
  EXPECT_EQ(parser.Root().Name(), "");

  parser.LoadFromBytes(declaration + "\n" + body);
  EXPECT_EQ(parser.Root().Name(), "r");
  EXPECT_EQ(parser.Root().Text().size(), 4990u);
}

TEST(XmlReaderTest, LongLineInsideTheFileIsReadAgainWithTheLargeTokenizer) {
  // Lines of the 4096-byte window around a line that does not fit in it.
  std::string xml = "<r>\r\n";
  for (int i = 0; i < 100; ++i) xml += "<a>" + std::to_string(i) + "</a>\r\n";
  xml += "<long>" + std::string(6000, 'y') + "</long>\r\n";
  for (int i = 0; i < 100; ++i) xml += "<b>" + std::to_string(i) + "</b>\r\n";
  xml += "</r>\r\n";
  for (bool large : {false, true}) {
    TECXMLParser parser;
    parser.SetDefaultLargeTokenizer(large);
    parser.LoadFromBytes(xml);
    ASSERT_EQ(parser.Root().SubItemCount(), 201);
    EXPECT_EQ(parser.Root().SubItem(100).Text().size(), 6000u);
    EXPECT_EQ(parser.Root().SubItem(200).Text(), "99");
  }
}

TEST(XmlReaderTest, TokensRunAcrossWindowCuts) {
  // A text over two lines that straddles the first 4096-byte cut.
  std::string xml = "<r>\n";
  while (xml.size() < 4090) xml += "<a>1</a>\n";
  xml += "<t>12\r\n34</t>\n</r>\n";
  TECXMLParser parser;
  parser.LoadFromBytes(xml);
  const TXMLItem& root = parser.Root();
  EXPECT_EQ(root.SubItem(root.SubItemCount() - 1).Text(), "1234");
}

TEST(XmlReaderTest, ATokenEndingBeyondTheWindowIsReadWithinTheInput) {
  // A comment across the 4096-byte cut, then nothing but blanks to the end: the
  // reader must stop at the end of the input (the sanitized run sees any overread).
  const std::string xml = "<PBR>\n<!--" + std::string(4000, 'a') + "\n" + std::string(200, 'b') +
                          "-->" + std::string(100, ' ');
  for (bool quick : {true, false}) {
    TECXMLParser parser;
    parser.SetQuickReading(quick);
    EXPECT_THROW(parser.LoadFromBytes(xml), XmlParseError);  // the document element is open
    parser.LoadFromBytes(xml + "</PBR>");
    EXPECT_EQ(parser.Root().Name(), "PBR");
  }
}

TEST(XmlReaderTest, ManyTextPiecesOfOneElementAreJoinedInLinearTime) {
  // 40 000 pieces: joined piece by piece with a copy each, this took minutes and gigabytes.
  std::string xml = "<r>";
  for (int i = 0; i < 40000; ++i) xml += "x<b/>\n";
  xml += "</r>";
  TECXMLParser parser;
  parser.LoadFromBytes(xml);
  EXPECT_EQ(parser.Root().Text().size(), 40000u + 2u * 39999u);  // "x", CR LF, "x" …
  EXPECT_EQ(parser.Root().Text().substr(0, 5), "x\r\nx\r");
}

TEST(XmlReaderTest, MalformedInputGivesOneClearResult) {
  // More end tags than start tags: the extra ones are ignored.
  TECXMLParser parser;
  const TXMLItem& root = Load(parser, "<r><a>1</a></a></r></r> tail");
  EXPECT_EQ(root.Name(), "r");
  ASSERT_EQ(root.SubItemCount(), 1);
  EXPECT_EQ(root.SubItem(0).Text(), "1");
  EXPECT_EQ(root.Text(), "");  // text after the document element is dropped

  // An inner element left open is closed by the end tags that follow.
  Load(parser, "<r><a>1</r></r>");
  EXPECT_EQ(parser.Root().SubItem(0).Text(), "1");

  // A second document element, a tag or a CDATA section cut off by the end of input.
  for (const char* xml :
       {"<r></r><s/>", "<r></r>\n<s></s>", "<r><a", "<r>\n<![CDATA[ x >", "<r><!-- x"}) {
    EXPECT_THROW(Load(parser, xml), XmlParseError) << xml;
  }
  // Line breaks inside a tag before the error count too.
  for (bool quick : {true, false}) {
    parser.SetQuickReading(quick);
    try {
      Load(parser, "<r>\n<a\n b=\"1\">\n<c");
      ADD_FAILURE() << "loaded";
    } catch (const XmlParseError& e) {
      EXPECT_STREQ(e.what(), "Тег не закрыт до конца файла (строка 4)");
    }
  }
  try {
    Load(parser, "<r></r>\n\n<s></s>");
  } catch (const XmlParseError& e) {
    EXPECT_STREQ(e.what(), "Элемент после конца корневого элемента (строка 3)");
  }
  // An extra end tag in the middle closes the document element early.
  EXPECT_THROW(Load(parser, "<PBR><GOU>1</GOU></GOU><GOU>2</GOU></PBR>"), XmlParseError);
}

TEST(XmlReaderTest, DeeplyNestedDocumentLoadsAndIsReplaced) {
  // Deep enough to overflow the stack if anything walked the tree recursively.
  constexpr int kDepth = 200000;
  std::string xml;
  for (int i = 0; i < kDepth; ++i) xml += "<a x=\"1\">\n";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  TECXMLParser parser;
  parser.LoadFromBytes(xml);
  const TXMLItem* item = &parser.Root();
  int depth = 1;
  while (item->SubItemCount() == 1) {
    item = &item->SubItem(0);
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(item->Param(0), "x=1");
  parser.LoadFromBytes("<b/>");
  EXPECT_EQ(parser.Root().SubItem(0).Name(), "b");
}

TEST(XmlReaderTest, TreeBuiltByHandOwnsCopiesOfItsTexts) {
  TECXMLParser parser;
  TXMLItem& root = parser.Root();
  {
    std::string name = "PBR";
    root.SetName(name);
    TXMLItem& child = root.New();
    child.SetName("GOU");
    child.AppendText("1");
    child.AppendText("2");
    child.AddParam("a=1");
    child.AddParam("b=2");
    child.SetCData("c");
    name = "XXX";
  }
  EXPECT_EQ(root.Name(), "PBR");
  const TXMLItem& child = root.SubItem(0);
  EXPECT_EQ(child.Parent(), &root);
  EXPECT_EQ(child.Text(), "1\r\n2");
  EXPECT_EQ(Params(child), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(child.CData(), "c");
  root.Clear();
  EXPECT_EQ(root.SubItemCount(), 0);
  EXPECT_EQ(root.Name(), "");
}

TEST(XmlReaderTest, QuickReadingGivesWhatTheGeneralWayGives) {
  const char* const cases[] = {
      "<a x=\"1\" y=\"22\"><b z=\"3\"/><c z=\"3\" /></a>",
      "<a x=\"1\"y=\"2\">",       // no blank between the attributes
      "<a x=\"\" y=\"1\">",       // an empty value keeps its quotes
      "<a x=\"a b\">",            // a blank inside the quotes
      "<a  x=\"1\">",             // a double blank
      "<a x=\"1\"\r\n y=\"2\">",  // attributes over two lines
      "<a x=\"&lt;\">",           // an entity
      "<a x=1 y=\"2\">",          // a value without quotes
      "<a b/c=\"1\">",            // a slash in the name
      "<a x=\"1\" / >",           // a slash that does not end the tag
      "<\x07\tx=\"1\">",          // a control byte before a tab
      "<\x01 x=\"1\">\n<b>",      // a later tag names the blank-named root again
      "<a 1=\"1\" 2=\"2\" 3=\"3\" 4=\"4\" 5=\"5\" 6=\"6\" 7=\"7\" 8=\"8\" 9=\"9\">",
      "<r><br/><BR/><br /><b/c/></b></r> t <x/>",  // line breaks, slashes, a second root
      "<r>a b<!-- c -->d&amp;e</r></r></>",
      "<r>\n<a>1</a>\n</r>\n<s>",
      "<? VT\x12V>\xfe\xff,/a</a\n><<\xe3/",  // the line of an error after a tag over two lines
  };
  // The tree, or the error, of one reading.
  auto read = [](const char* xml, bool quick) {
    TECXMLParser parser;
    parser.SetQuickReading(quick);
    try {
      parser.LoadFromBytes(xml);
    } catch (const XmlParseError& e) {
      return std::string("error: ") + e.what();
    }
    return Describe(parser.Root());
  };
  for (const char* xml : cases) EXPECT_EQ(read(xml, true), read(xml, false)) << xml;
  // Texts and declarations that the quick reading takes or leaves.
  for (std::string xml :
       {"<a>Объект 1</a>", "<a>x  y</a>", "<a>x \r\ny</a>", "<a>x </a>", "<a>x y\n</a>",
        "<a>x &amp; y</a>", "<a>я</a>", "<?xml-stylesheet href=\"s.xsl\"?><r/>",
        "<?xml version=\"1.0\"?>\n<r/>", "<?XML ?><r/>", "<?xm/><r/>", "<?xml\n?><r/>"}) {
    xml = Utf8ToCp1251(xml);
    EXPECT_EQ(read(xml.c_str(), true), read(xml.c_str(), false)) << xml;
  }
  TECXMLParser parser;
  parser.LoadFromBytes("<\x01 x=\"1\">\n<b></b>");
  EXPECT_EQ(parser.Root().Name(), "b");
  EXPECT_EQ(parser.Root().ParamCount(), 0);  // the attributes of the tag that named it last
  parser.LoadFromBytes("<\x07\tx=\"1\"></>");
  EXPECT_EQ(parser.Root().Name(), "\x07");
  EXPECT_EQ(Params(parser.Root()), std::vector<std::string>{"x=1"});
}

TEST(XmlReaderTest, UnreadableFileIsAFileError) {
  Sandbox sandbox;
  TECXMLParser parser;
  EXPECT_THROW(parser.LoadFromFile(sandbox.Path("missing.xml")), FileError);
}

// Loads the file in a child process with a memory cap, so that a reading that
// hangs or runs out of memory fails the test instead of the whole run. The
// child's exit code is 0 when the load threw a FileError holding the expected text.
bool RefusedAtOnce(const std::string& path, const std::string& reason) {
  const pid_t child = fork();
  if (child == 0) {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's reserved memory would not fit under a cap
    rlimit memory{1L << 30, 1L << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    try {
      TECXMLParser parser;
      parser.LoadFromFile(path);
    } catch (const FileError& e) {
      _exit(std::string(e.what()).find(reason) == std::string::npos ? 3 : 0);
    } catch (...) {
      _exit(2);
    }
    _exit(1);
  }
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    usleep(10000);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(XmlReaderTest, OnlyRegularFilesOfAtMost256MegabytesAreRead) {
  Sandbox sandbox;
  const std::string fifo = sandbox.Path("pipe.xml");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string zero = sandbox.Path("zero.xml");
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string huge = sandbox.Path("huge.xml");
  sandbox.WriteFile("huge.xml", "<PBR/>");
  std::filesystem::resize_file(huge, (256u << 20) + 1);  // sparse: costs no disk

  EXPECT_TRUE(RefusedAtOnce(fifo, "это не обычный файл")) << "a pipe without a writer";
  EXPECT_TRUE(RefusedAtOnce(zero, "это не обычный файл")) << "a link to an endless device";
  EXPECT_TRUE(RefusedAtOnce(huge, "файл больше 256 МБ"));
  // The limit itself is read.
  const std::string ten = sandbox.WriteFile("ten.xml", "<PBR></PBR>");
  EXPECT_EQ(ReadRegularFile(ten, 11), "<PBR></PBR>");
  EXPECT_THROW(ReadRegularFile(ten, 10), FileError);
}

}  // namespace
}  // namespace trelvo
