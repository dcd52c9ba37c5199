// XML and loading: the XML reader's status numbers and partial trees, the tree that scripts
// build and print, and loads, which read only files beside the movie and arrive after the
// script that asked for them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "flash/avm1/xml_parser.h"
#include "flash/swf/local_files.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

namespace fs = std::filesystem;
using namespace fw::swftest;
using fw::avm1::ParseXml;
using fw::avm1::XmlParse;

namespace {

// The parsed nodes as one line: elements as name(attr=value,...)[children], text as "text".
std::string Outline(const XmlParse& p) {
    // One child list per node, plus an extra list at index nodes.size() that gathers every node
    // whose parent is negative. Each list keeps the order the nodes have in nodes.
    std::vector<std::vector<std::size_t>> kids(p.nodes.size() + 1);
    for (std::size_t i = 0; i < p.nodes.size(); ++i)
        kids[p.nodes[i].parent < 0 ? p.nodes.size() : static_cast<std::size_t>(p.nodes[i].parent)]
            .push_back(i);
    std::string out;
    // Iterative walk: (node, next child) pairs.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{p.nodes.size(), 0}};
    while (!stack.empty()) {
        // The reference into the stack is taken again on every pass, because the push_back below
        // may move the stack's elements.
        auto& [node, next] = stack.back();
        if (next < kids[node].size()) {
            const std::size_t child = kids[node][next++];
            const auto& n = p.nodes[child];
            // Text nodes print quoted and have no children, so no frame is pushed for them.
            if (n.type == fw::avm1::kXmlTextNode) {
                out += '"' + n.value + '"';
                continue;
            }
            // For <a x='1'><b/>t</a> this branch and the closing step below give a(x=1)[b[]"t"].
            out += n.value;
            if (!n.attributes.empty()) {
                out += '(';
                for (std::size_t a = 0; a < n.attributes.size(); ++a)
                    out += (a ? "," : "") + n.attributes[a].first + "=" + n.attributes[a].second;
                out += ')';
            }
            out += '[';
            stack.push_back({child, 0});
            continue;
        }
        // When a node's children are used up its bracket is closed; the extra root is skipped
        // because it opened none.
        if (node != p.nodes.size()) out += ']';
        stack.pop_back();
    }
    return out;
}

// A small assembler of action records for the script tests.
class Code {
public:
    Code& Str(const std::string& s) {
        Bytes p{0};
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
        return Record(0x96, p);
    }
    // Type byte 6, then the double's high 32-bit half and its low half, each little-endian.
    Code& Num(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        Bytes p{6};
        for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return Record(0x96, p);
    }
    Code& Op(std::uint8_t op) {
        bytes_.push_back(op);
        return *this;
    }
    // Get pushes a variable's value, and Member replaces the object on top with one of its
    // members, so Get("x").Member("status") reads x.status.
    Code& Get(const std::string& name) { return Str(name).Op(0x1C); }
    Code& Member(const std::string& name) { return Str(name).Op(0x4E); }
    Code& Trace() { return Op(0x26); }
    // A function literal with parameters: pushes the function.
    Code& Function(const std::vector<std::string>& params, const Code& body) {
        // The payload is an empty function name (the first 0), a 16-bit parameter count, each
        // parameter name with a NUL, and the body length. The body is not inside the record but
        // follows it, and that length tells the reader how many following bytes belong to the
        // function.
        Bytes p{0};
        p.push_back(static_cast<std::uint8_t>(params.size()));
        p.push_back(0);
        for (const auto& s : params) {
            p.insert(p.end(), s.begin(), s.end());
            p.push_back(0);
        }
        p.push_back(static_cast<std::uint8_t>(body.bytes_.size() & 0xFF));
        p.push_back(static_cast<std::uint8_t>(body.bytes_.size() >> 8));
        Record(0x9B, p);
        bytes_.insert(bytes_.end(), body.bytes_.begin(), body.bytes_.end());
        return *this;
    }
    // Two NUL-terminated strings, the URL and then the target. Below, an empty URL with target
    // "_level3" is used to unload that level.
    Code& GetUrl(const std::string& url, const std::string& target) {
        Bytes p(url.begin(), url.end());
        p.push_back(0);
        p.insert(p.end(), target.begin(), target.end());
        p.push_back(0);
        return Record(0x83, p);
    }
    // Appends the other builder's steps without its terminator, so fragments can be joined into
    // one block.
    Code& Then(const Code& other) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        return *this;
    }
    Bytes Block() const {
        Bytes b = bytes_;
        b.push_back(0);
        return b;
    }

private:
    // Code byte, 16-bit little-endian payload length, then the payload.
    Code& Record(std::uint8_t op, const Bytes& p) {
        bytes_.push_back(op);
        bytes_.push_back(static_cast<std::uint8_t>(p.size() & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(p.size() >> 8));
        bytes_.insert(bytes_.end(), p.begin(), p.end());
        return *this;
    }
    Bytes bytes_;
};

// Written through Op as bare bytes, which the action format allows because each is below 0x80.
constexpr std::uint8_t kSetVar = 0x1D, kSetMember = 0x4F, kCallMethod = 0x52, kNew = 0x40,
                       kPop = 0x17;

// Plays a one-frame movie for `ticks` ticks with its files in `folder` and returns the trace.
std::string PlayMovie(const Code& code, const fs::path& folder = {}, int ticks = 1) {
    SwfWriter w(8);
    w.RawTag(12, code.Block(), true);
    w.ShowFrame();
    // When no folder is given an empty path is passed; the last load case shows that nothing is
    // read then.
    fw::swf::Player p(std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovie(w.FileBytes())),
                      folder);
    // The constructor already plays frame 1, so ticks = 1 means no Tick at all. For example, ticks
    // = 3 gives two more Ticks.
    for (int i = 1; i < ticks; ++i) p.Tick();
    std::string out;
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    return out;
}

// x = new XML(text)
Code NewXml(const std::string& text) {
    Code c;
    // Pushes the name x, the constructor's text argument, the count 1 and the class name. New
    // consumes the last three, and the set stores the object in x.
    c.Str("x").Str(text).Num(1).Str("XML").Op(kNew).Op(kSetVar);
    return c;
}

class TempFolder {
public:
    TempFolder() {
        // The folder name joins the run's random seed and the current test's name, so tests in one
        // run do not share a folder. remove_all first clears anything left by an earlier run with
        // the same seed.
        path_ =
            fs::temp_directory_path() /
            ("fw_load_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        // Root holds files beside the movie folder, outside it, and movie/sub holds files one
        // level inside.
        fs::create_directories(path_ / "movie" / "sub");
    }
    ~TempFolder() {
        // The error_code overload is used so a failed cleanup cannot throw out of a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path Movie() const { return path_ / "movie"; }
    fs::path Root() const { return path_; }
    void Write(const fs::path& file, const std::string& text) const {
        // Binary mode writes the bytes exactly as given, which the UTF-16 and byte-order-mark
        // files below depend on.
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

}  // namespace

TEST(Avm1XmlReader, StatusAndWhatWasReadBeforeAnError) {
    struct Case {
        const char* text;
        bool ignoreWhite;
        int status;
        const char* outline;
    };
    // Status 0 means the whole text was read. Each negative status is paired with what was kept
    // before the error. "<a><b>text" gives -9 yet keeps a, b and the text. "<a/><b>x</b></c><d/>"
    // stops at </c> with -10 and never reaches d.
    const Case cases[] = {
        {"<a><b/>t</a>", false, 0, "a[b[]\"t\"]"},
        {"<a x='1' y=\"2\" />", false, 0, "a(x=1,y=2)[]"},
        {"<a x = '1'></a>", false, 0, "a(x=1)[]"},
        {"<a x='1' x='2'/>", false, 0, "a(x=2)[]"},
        {"<a>&lt;&AMP;&quot;&apos;&gt;&bogus; & x</a>", false, 0, "a[\"<&\"'>&bogus; & x\"]"},
        {"<a t='&lt;&amp;'/>", false, 0, "a(t=<&)[]"},
        {"<a>&nbsp;</a>", false, 0, "a[\"\xC2\xA0\"]"},
        {"<a></A>", false, 0, "a[]"},
        {"<a> <b/>\n</a>", true, 0, "a[b[]]"},
        {"<a> <b/>\n</a>", false, 0, "a[\" \"b[]\"\n\"]"},
        {"<a><!-- c --><![CDATA[<&amp;>]]></a>", false, 0, "a[\"<&amp;>\"]"},
        {"<?xml version='1.0'?><a/>", false, 0, "a[]"},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", false, 0, "a[]"},
        {"<a><!-- open", false, -5, "a[]"},
        {"<a><![CDATA[open", false, -2, "a[]"},
        {"<?xml version='1.0'", false, -3, ""},
        {"<!DOCTYPE a [<b>", false, -4, ""},
        {"<a x=1/>", false, -6, ""},
        {"<a x/>", false, -6, ""},
        {"<a", false, -6, ""},
        {"<>", false, -6, ""},
        {"<a x='1/>", false, -8, ""},
        {"<a></b>", false, -10, "a[]"},
        {"</a>", false, -10, ""},
        {"<a><b></a>", false, -9, "a[b[]]"},
        {"<a><b>text", false, -9, "a[b[\"text\"]]"},
        {"<a/><b>x</b></c><d/>", false, -10, "a[]b[\"x\"]"},
    };
    for (const Case& c : cases) {
        // ignoreWhite drops whitespace-only text nodes, as the two rows with "<a> <b/>\n</a>" show
        // side by side.
        const XmlParse p = ParseXml(c.text, c.ignoreWhite);
        EXPECT_EQ(p.status, c.status) << c.text;
        EXPECT_EQ(Outline(p), c.outline) << c.text;
    }
}

TEST(Avm1XmlReader, DeclarationsAreKeptAsWritten) {
    // Both declarations are kept exactly as written, including the upper-case XML and the space
    // before ?>.
    const XmlParse p =
        ParseXml("<?XML version=\"1.0\" ?><!DOCTYPE greeting SYSTEM \"hello.dtd\"><a/>", false);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.xmlDecl.value_or("none"), "<?XML version=\"1.0\" ?>");
    EXPECT_EQ(p.docTypeDecl.value_or("none"), "<!DOCTYPE greeting SYSTEM \"hello.dtd\">");
    // A document with no declaration leaves xmlDecl without a value, not holding an empty string.
    EXPECT_FALSE(ParseXml("<a/>", false).xmlDecl.has_value());
}

TEST(Avm1XmlReader, DeepNestingStopsAsOutOfMemory) {
    std::string deep;
    // Ten more opening tags than the limit allows. The read stops with kXmlOutOfMemory and keeps
    // exactly kMaxXmlDepth nodes, one per level reached.
    for (std::size_t i = 0; i < fw::avm1::kMaxXmlDepth + 10; ++i) deep += "<a>";
    const XmlParse p = ParseXml(deep, false);
    EXPECT_EQ(p.status, fw::avm1::kXmlOutOfMemory);
    EXPECT_EQ(p.nodes.size(), fw::avm1::kMaxXmlDepth);
}

TEST(Avm1XmlScripts, TreesPrintWithEscapingAndRefuseCycles) {
    struct Case {
        const char* name;
        Code code;
        const char* expected;
    };
    std::vector<Case> cases;
    // Printing escapes quotes, apostrophes and angle brackets again in attributes and text, so the
    // output matches the input here.
    cases.push_back({"escaping in text and attributes",
                     NewXml("<a b=\"&quot;x&apos;&lt;\">&lt;t&gt; &amp;</a>").Get("x").Trace(),
                     "<a b=\"&quot;x&apos;&lt;\">&lt;t&gt; &amp;</a>\n"});
    // An element with no children prints in the short form <a />, after the declarations that were
    // kept.
    cases.push_back({"declarations lead the document",
                     NewXml("<?xml version='1.0'?><!DOCTYPE a><a></a>").Get("x").Trace(),
                     "<?xml version='1.0'?><!DOCTYPE a><a />\n"});
    // idMap is keyed by the id attribute, so idMap.m is the inner b element.
    cases.push_back(
        {"elements by id",
         NewXml("<a id='k'><b id='m'/></a>").Get("x").Member("idMap").Member("m").Trace(),
         "<b id=\"m\" />\n"});
    // A damaged document still keeps its partial tree: status -9, and the b element printed
    // closed.
    cases.push_back({"status of a damaged document",
                     NewXml("<a><b></a>").Get("x").Member("status").Trace().Get("x").Trace(),
                     "-9\n<a><b /></a>\n"});
    {
        // y = x.firstChild.cloneNode(true); y.firstChild.removeNode(); trace(y); trace(x)
        Code c = NewXml("<a><b>t</b><c/></a>");
        // True and the count 1 are pushed before the object, so this is cloneNode(true). The set
        // on the next line stores the copy in y.
        c.Str("y").Num(1).Num(1).Get("x").Member("firstChild").Str("cloneNode").Op(kCallMethod);
        c.Op(kSetVar);
        // removeNode with a count of 0 on y's first child, b. The later trace of x shows the
        // original still has its b.
        c.Num(0).Get("y").Member("firstChild").Str("removeNode").Op(kCallMethod).Op(kPop);
        c.Get("y").Trace().Get("x").Trace();
        cases.push_back({"deep clone is a copy", c, "<a><c /></a>\n<a><b>t</b><c /></a>\n"});
    }
    {
        // x.firstChild.firstChild.appendChild(x.firstChild): a node may not go below itself
        Code c = NewXml("<a><b/></a>");
        // The argument x.firstChild (a) is pushed first, then the count 1, then the target
        // a.firstChild (b). Appending a below its own child is refused, and x prints unchanged.
        c.Get("x").Member("firstChild").Num(1).Get("x").Member("firstChild").Member("firstChild");
        c.Str("appendChild").Op(kCallMethod).Op(kPop).Get("x").Trace();
        cases.push_back({"cycle refused", c, "<a><b /></a>\n"});
    }
    {
        // n = x.createElement("p:q"); trace(n.prefix); trace(n.localName); trace(n.parentNode)
        Code c = NewXml("");
        // createElement("p:q") on an empty document: prefix and localName split at the colon, and
        // the new node has no parent until it is appended.
        c.Str("n").Str("p:q").Num(1).Get("x").Str("createElement").Op(kCallMethod).Op(kSetVar);
        c.Get("n").Member("prefix").Trace().Get("n").Member("localName").Trace();
        c.Get("n").Member("parentNode").Trace();
        cases.push_back({"created elements stand alone", c, "p\nq\nnull\n"});
    }
    for (const Case& c : cases) EXPECT_EQ(PlayMovie(c.code), c.expected) << c.name;
}

TEST(Avm1LocalFiles, OnlyRelativePathsInsideTheFolderAreRead) {
    // No such folder needs to exist, since the expected results are built paths under it.
    const fs::path folder = "/movies/m";
    // Backslashes count as separators, and a query or fragment is dropped. Any .. is refused, even
    // when, as in sub/../data.txt, it would stay inside. Absolute, network, drive-letter and
    // scheme addresses are refused, as are an empty address and a bare query.
    const std::pair<const char*, const char*> cases[] = {
        {"data.txt", "/movies/m/data.txt"},
        {"sub/data.txt", "/movies/m/sub/data.txt"},
        {"./sub\\data.txt", "/movies/m/sub/data.txt"},
        {"data.txt?x=1#top", "/movies/m/data.txt"},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"../secret.txt", nullptr},
        {"sub/../../secret.txt", nullptr},
        {"sub/../data.txt", nullptr},
        {"http://example.com/data.txt", nullptr},
        {"file:///etc/passwd", nullptr},
        {"C:\\data.txt", nullptr},
        {"javascript:alert(1)", nullptr},
        {"?only=query", nullptr},
    };
    for (const auto& [url, expected] : cases) {
        const auto path = fw::swf::ResolveBesideMovie(folder, url);
        if (expected)
            EXPECT_EQ(path.value_or("refused"), fs::path(expected)) << url;
        else
            EXPECT_FALSE(path.has_value()) << url << " gave " << path->string();
    }
    // With no folder every address is refused.
    EXPECT_FALSE(fw::swf::ResolveBesideMovie({}, "data.txt").has_value());
}

TEST(Avm1LocalFiles, LinksOutOfTheFolderDirectoriesAndLargeFilesAreRefused) {
    TempFolder t;
    t.Write(t.Movie() / "ok.txt", "a=1");
    t.Write(t.Root() / "outside.txt", "secret");
    // The link sits inside the movie folder but points to the file beside it, and reading through
    // it is refused.
    fs::create_symlink(t.Root() / "outside.txt", t.Movie() / "link.txt");
    t.Write(t.Movie() / "big.txt", std::string(100, 'x'));
    EXPECT_EQ(fw::swf::ReadBesideMovie(t.Movie(), "ok.txt").value_or("none"), "a=1");
    EXPECT_FALSE(fw::swf::ReadBesideMovie(t.Movie(), "link.txt").has_value());
    // sub exists but is a directory, so it is refused just as a missing file is.
    EXPECT_FALSE(fw::swf::ReadBesideMovie(t.Movie(), "sub").has_value());
    EXPECT_FALSE(fw::swf::ReadBesideMovie(t.Movie(), "missing.txt").has_value());
    // The size limit is inclusive: the 100-byte file is refused at a limit of 99 and read at a
    // limit of 100.
    EXPECT_FALSE(fw::swf::ReadBesideMovie(t.Movie(), "big.txt", 99).has_value());
    EXPECT_TRUE(fw::swf::ReadBesideMovie(t.Movie(), "big.txt", 100).has_value());
}

TEST(Avm1Loads, ArriveAfterTheScriptAndFailQuietlyWhenRefused) {
    TempFolder t;
    t.Write(t.Movie() / "vars.txt", "a=hello%20there&b=2\n");
    t.Write(t.Movie() / "sub" / "doc.xml", "<r>hi</r>");
    t.Write(t.Root() / "outside.txt", "a=outside");
    // UTF-16 with a byte order mark, either order: "a=\u00e9\U0001F600"
    t.Write(t.Movie() / "le.txt", std::string("\xFF\xFE"
                                              "a\0=\0\xE9\0\x3D\xD8\x00\xDE",
                                              12));
    t.Write(t.Movie() / "be.txt", std::string("\xFE\xFF"
                                              "\0a\0=\0\xE9\xD8\x3D\xDE\x00",
                                              12));
    // Split for the same reason, so the a is not read into the escape before it. The UTF-8
    // byte-order mark is dropped, leaving a=x.
    t.Write(t.Movie() / "bom8.txt", "\xEF\xBB\xBF"
                                    "a=x");

    // v = new <cls>(); v.onLoad = function(ok) { trace(ok); trace(this.<field>) };
    // trace(v.load(url)); trace(v.loaded); trace("end of script")
    auto program = [](const std::string& cls, const std::string& url, const std::string& field) {
        Code body;
        body.Get("ok").Trace().Get("this").Member(field).Trace();
        Code c;
        c.Str("v").Num(0).Str(cls).Op(kNew).Op(kSetVar);
        c.Get("v").Str("onLoad").Function({"ok"}, body).Op(kSetMember);
        c.Str(url).Num(1).Get("v").Str("load").Op(kCallMethod).Trace();
        c.Get("v").Member("loaded").Trace().Str("end of script").Trace();
        return c;
    };
    struct Case {
        const char* cls;
        const char* url;
        const char* field;
        const char* expected;
    };
    // load returns true and loaded is still false at this point for every address, refused ones
    // included. Success or failure only shows in the ok later passed to onLoad.
    const std::string head = "true\nfalse\nend of script\n";
    const Case cases[] = {
        {"LoadVars", "vars.txt", "a", "true\nhello there\n"},
        {"XML", "sub/doc.xml", "firstChild", "true\n<r>hi</r>\n"},
        {"LoadVars", "le.txt", "a", "true\n\xC3\xA9\xF0\x9F\x98\x80\n"},
        {"LoadVars", "be.txt", "a", "true\n\xC3\xA9\xF0\x9F\x98\x80\n"},
        {"LoadVars", "bom8.txt", "a", "true\nx\n"},
        {"LoadVars", "missing.txt", "a", "false\nundefined\n"},
        {"LoadVars", "../outside.txt", "a", "false\nundefined\n"},
        {"LoadVars", "http://example.com/vars.txt", "a", "false\nundefined\n"},
        {"XML", "file:///etc/hosts", "firstChild", "false\nnull\n"},
    };
    // This absolute path names a file that does exist inside the folder, yet the check after the
    // loop expects it refused like any absolute address.
    const std::string abs = (t.Movie() / "vars.txt").string();
    for (const Case& c : cases)
        EXPECT_EQ(PlayMovie(program(c.cls, c.url, c.field), t.Movie()), head + c.expected) << c.url;
    EXPECT_EQ(PlayMovie(program("LoadVars", abs, "a"), t.Movie()), head + "false\nundefined\n");
    {
        // createEmptyMovieClip("c", 1); c.onData = function() { trace("data " + this.a) };
        // c.loadVariables("vars.txt")
        Code body;
        body.Str("data ").Get("this").Member("a").Op(0x47).Trace();
        Code c;
        // The pushes read back as createEmptyMovieClip("c", 1): the depth is pushed first, then
        // the name, then the count 2.
        c.Num(1).Str("c").Num(2).Get("this").Str("createEmptyMovieClip").Op(kCallMethod).Op(kPop);
        c.Get("c").Str("onData").Function({}, body).Op(kSetMember);
        c.Str("vars.txt").Num(1).Get("c").Str("loadVariables").Op(kCallMethod).Op(kPop);
        // Two ticks are given here, and onData prints once with a read from vars.txt, "%20"
        // decoded to a space.
        EXPECT_EQ(PlayMovie(c, t.Movie(), 2), "data hello there\n");
    }
    // Without a folder nothing loads.
    EXPECT_EQ(PlayMovie(program("LoadVars", "vars.txt", "a")), head + "false\nundefined\n");
}

TEST(Avm1Loads, MoviesLoadIntoClipsAndLevelsFromBesideTheMovieOnly) {
    TempFolder t;
    {
        // The child says where it landed and what its _root is when its first frame runs.
        Code child;
        // The child prints this and _root after "child ", so each expected line shows where it
        // landed and which root it sees.
        child.Str("child ").Get("this").Op(0x47).Str(" ").Op(0x47).Get("_root").Op(0x47).Trace();
        SwfWriter w(8);
        w.RawTag(12, child.Block(), true);
        w.ShowFrame();
        const Bytes bytes = w.FileBytes();
        // child.swf is written both into the movie folder and into its parent. The empty result of
        // the ../child.swf case therefore shows a refusal rather than a missing file.
        for (const fs::path& dir : {t.Movie(), t.Root()})
            std::ofstream(dir / "child.swf", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        // bad.swf holds a few bytes of text, not a readable movie; the damaged-movie case loads
        // it.
        t.Write(t.Movie() / "bad.swf", "FWS damaged");
    }
    // createEmptyMovieClip("c", 1), then the load
    auto withClip = [](const Code& load) {
        Code c;
        c.Num(1).Str("c").Num(2).Get("this").Str("createEmptyMovieClip").Op(kCallMethod).Op(kPop);
        return c.Then(load);
    };
    // l = new MovieClipLoader(); l.<event> = function(target, extra) { trace(name + target) }
    auto loader = [](const std::vector<std::string>& events, const std::string& url,
                     const std::string& target) {
        Code c;
        c.Str("l").Num(0).Str("MovieClipLoader").Op(kNew).Op(kSetVar);
        for (const std::string& e : events) {
            Code body;
            body.Str(e + " ")
                .Get("target")
                .Op(0x47)
                .Str(" ")
                .Op(0x47)
                .Get("extra")
                .Op(0x47)
                .Trace();
            c.Get("l").Str(e).Function({"target", "extra"}, body).Op(kSetMember);
        }
        c.Get(target).Str(url).Num(2).Get("l").Str("loadClip").Op(kCallMethod).Op(kPop);
        return c;
    };
    Code viaMethod;
    viaMethod.Str("child.swf").Num(1).Get("c").Str("loadMovie").Op(kCallMethod).Op(kPop);
    // the same file into a second clip d as well
    Code twice;
    // d is made at depth 2 and loaded after c. The expected output nonetheless lists d's child
    // line first.
    twice.Num(2).Str("d").Num(2).Get("this").Str("createEmptyMovieClip").Op(kCallMethod).Op(kPop);
    twice.Then(viaMethod)
        .Str("child.swf")
        .Num(1)
        .Get("d")
        .Str("loadMovie")
        .Op(kCallMethod)
        .Op(kPop);
    Code locked;
    // _lockroot is set before the load, so the child's _root reports _level0.c instead of _level0.
    locked.Get("c").Str("_lockroot").Num(1).Op(kSetMember).Then(viaMethod);
    Code outside;
    outside.Str("../child.swf").Num(1).Get("c").Str("loadMovie").Op(kCallMethod).Op(kPop);
    Code level;
    // A URL record whose target is "_level3" loads the movie into that level, where both this and
    // _root are _level3.
    level.GetUrl("child.swf", "_level3");
    // loadMovieNum, then unloadMovieNum from the child's first frame
    Code unloadLevel;
    {
        Code body;
        // On each frame the handler prints _level3 and then unloads the level with an empty URL.
        // Its second print shows undefined, so the level is gone.
        body.Str("level3 ").Get("_level3").Op(0x47).Trace().GetUrl("", "_level3");
        unloadLevel.GetUrl("child.swf", "_level3")
            .Get("this")
            .Str("onEnterFrame")
            .Function({}, body)
            .Op(kSetMember);
    }
    // The absolute path is given to loadClip and reported as onLoadError with URLNotFound, and no
    // onLoadInit follows.
    const std::string abs = (t.Movie() / "child.swf").string();
    struct Case {
        const char* name;
        Code code;
        std::string expected;
    };
    // A good load reports onLoadStart, then onLoadComplete with extra 0, then the child's first
    // frame, then onLoadInit. A damaged movie still reports complete and init and raises no error.
    const Case cases[] = {
        {"into a clip", withClip(viaMethod), "child _level0.c _level0\n"},
        {"one file into two clips", withClip(twice),
         "child _level0.d _level0\nchild _level0.c _level0\n"},
        {"into a clip that locks _root", withClip(locked), "child _level0.c _level0.c\n"},
        {"into a level", level, "child _level3 _level3\n"},
        {"a level goes when unloaded", unloadLevel,
         "child _level3 _level3\nlevel3 _level3\nlevel3 undefined\n"},
        {"outside the folder", withClip(outside), ""},
        {"refused address reported as an error",
         withClip(loader({"onLoadError", "onLoadInit"}, abs, "c")),
         "onLoadError _level0.c URLNotFound\n"},
        {"loader events",
         withClip(loader({"onLoadStart", "onLoadComplete", "onLoadInit"}, "child.swf", "c")),
         "onLoadStart _level0.c undefined\nonLoadComplete _level0.c 0\nchild _level0.c _level0\n"
         "onLoadInit _level0.c undefined\n"},
        {"damaged movie empties the clip",
         withClip(loader({"onLoadError", "onLoadComplete", "onLoadInit"}, "bad.swf", "c")),
         "onLoadComplete _level0.c 0\nonLoadInit _level0.c undefined\n"},
    };
    // Each case plays frame 1 and then two Ticks.
    for (const Case& c : cases) EXPECT_EQ(PlayMovie(c.code, t.Movie(), 3), c.expected) << c.name;
}

TEST(Avm1Loads, MoviesOfSwf6AndOlderKeepAGlobalOfTheirOwn) {
    TempFolder t;
    auto save = [&](const std::string& name, std::uint8_t version, const Code& code) {
        SwfWriter w(version);
        w.RawTag(12, code.Block(), true);
        w.ShowFrame();
        const Bytes bytes = w.FileBytes();
        std::ofstream(t.Movie() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    constexpr std::uint8_t kStrictEquals = 0x66, kDelete = 0x3A;
    // SWF 6: _level0.g6 = _global; _global.who = "six"
    Code six;
    // six, a version 6 movie, stores its own _global in _level0.g6 and sets who there.
    six.Get("_level0").Str("g6").Get("_global").Op(kSetMember);
    six.Get("_global").Str("who").Str("six").Op(kSetMember);
    save("six.swf", 6, six);
    // SWF 7, loaded after it: which global is which, and what `who` is here
    Code seven;
    // In seven, g6 is not seven's _global (false) while main's gm is (true). So the version 7
    // movie shares the main movie's global, and the version 6 movie had one of its own.
    seven.Get("_level0").Member("g6").Get("_global").Op(kStrictEquals).Trace();
    seven.Get("_level0").Member("gm").Get("_global").Op(kStrictEquals).Trace();
    seven.Get("_level0").Member("g6").Member("who").Trace();
    // A bare who resolves through seven's global, where main set it to eight.
    seven.Get("who").Trace();
    save("seven.swf", 7, seven);
    // the SWF 8 main movie: gm = _global; _global.who = "eight"; six.swf into level 1, and
    // on the next frame seven.swf into level 2
    Code next;
    // Loads seven.swf into level 2, then deletes onEnterFrame so this handler runs only once.
    next.GetUrl("seven.swf", "_level2").Get("this").Str("onEnterFrame").Op(kDelete).Op(kPop);
    Code main;
    main.Str("gm").Get("_global").Op(kSetVar);
    main.Get("_global").Str("who").Str("eight").Op(kSetMember);
    main.GetUrl("six.swf", "_level1");
    main.Get("this").Str("onEnterFrame").Function({}, next).Op(kSetMember);
    // Played as frame 1 plus three Ticks.
    EXPECT_EQ(PlayMovie(main, t.Movie(), 4), "false\ntrue\nsix\neight\n");
}

TEST(Avm1Loads, ImportsRunTheInitActionsOfAMovieBesideTheMovieOnly) {
    TempFolder t;
    // DoInitAction of sprite 1: trace(text + this)
    auto initTag = [](const std::string& text) {
        Code c;
        c.Str(text).Get("this").Op(0x47).Trace();
        Bytes tag{1, 0};
        const Bytes block = c.Block();
        tag.insert(tag.end(), block.begin(), block.end());
        return tag;
    };
    auto movieWithInit = [&](const std::string& text) {
        SwfWriter w(8);
        TimelineWriter sprite;
        sprite.ShowFrame();
        w.DefineSprite(1, sprite);
        // Exports sprite 1 under the name a: a count of 1, the id 1, then the name. This is the
        // asset the imports below ask for.
        w.RawTag(56, Bytes{1, 0, 1, 0, 'a', 0});
        w.RawTag(59, initTag(text), true);
        w.ShowFrame();
        return w.FileBytes();
    };
    auto save = [](const fs::path& file, const Bytes& bytes) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    save(t.Movie() / "assets.swf", movieWithInit("assets "));
    // A copy one folder up would print outside if its init block ever ran; the expected trace
    // shows it does not.
    save(t.Root() / "assets.swf", movieWithInit("outside "));
    t.Write(t.Movie() / "bad.swf", "FWS damaged");
    // ImportAssets (57) and ImportAssets2 (71) of asset "a" as character 5
    auto import = [](const std::string& url, bool second) {
        Bytes tag(url.begin(), url.end());
        tag.push_back(0);
        // ImportAssets2 carries two more bytes after the URL. Both kinds then list a count of 1,
        // character id 5 and the name a.
        if (second) tag.insert(tag.end(), {1, 0});
        tag.insert(tag.end(), {1, 0, 5, 0, 'a', 0});
        return tag;
    };
    SwfWriter w(8);
    TimelineWriter sprite;
    sprite.ShowFrame();
    w.DefineSprite(1, sprite);
    w.RawTag(59, initTag("own "), true);
    w.RawTag(71, import("assets.swf", true));
    w.RawTag(57, import("assets.swf", false));  // the same movie again: its blocks ran
    // Would reach the copy outside the folder, and is refused.
    w.RawTag(57, import("../assets.swf", false));
    // The damaged and the missing file each add nothing to the trace.
    w.RawTag(57, import("bad.swf", false));
    w.RawTag(57, import("missing.swf", false));
    w.RawTag(57, Bytes{'c', 'u', 't', 0, 9});  // a damaged tag is dropped
    w.ShowFrame();
    fw::swf::Player p(std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovie(w.FileBytes())),
                      t.Movie());
    p.Tick();
    p.Tick();
    std::string out;
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    // The movie's own init block runs first, then assets.swf's runs once with this as _level0,
    // though that file was imported twice.
    EXPECT_EQ(out, "own _level0\nassets _level0\n");
}

TEST(Avm1Classes, AFrameInitActionRegistersTheClassOfItsOwnPlacements) {
    // Sprite 1 exported as "Foo"; its DoInitAction registers a class for it and frame 1 places
    // it: the placed clip is constructed by that class.
    Code ctorBody;
    ctorBody.Str("constructed").Trace();
    Code init;
    // The function is pushed first, then the name, the count 2 and Object, so this is
    // registerClass("Foo", constructor).
    init.Function({}, ctorBody).Str("Foo").Num(2).Get("Object").Str("registerClass");
    init.Op(kCallMethod).Op(kPop);
    SwfWriter w(8);
    TimelineWriter sprite;
    sprite.ShowFrame();
    w.DefineSprite(1, sprite);
    // Exports sprite 1 as Foo, the name the registration uses.
    w.RawTag(56, Bytes{1, 0, 1, 0, 'F', 'o', 'o', 0});
    Bytes initTag{1, 0};
    const Bytes block = init.Block();
    initTag.insert(initTag.end(), block.begin(), block.end());
    // The init tag comes before PlaceNew in the same frame, so the class is registered before the
    // placement constructs the clip.
    w.RawTag(59, initTag, true);
    w.PlaceNew(1, 1);
    w.ShowFrame();
    fw::swf::Player p(std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovie(w.FileBytes())));
    std::string out;
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    // The constructor runs once, for the single placement, while the player is being constructed.
    EXPECT_EQ(out, "constructed\n");
}
