// The line cursor on small documents: display lines, navigation, and the
// positions the walk leaves behind.
#include "viewer/line_cursor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/machine_fixture.h"

namespace placard {
namespace {

using test::MachineFixture;

// 0 A, 1 B, 2 CR, 3 LF, 4 C, 5 D, 6 CR, 7 LF, 8 CR, 9 LF, 10 E, 11 F, 12 END_OF_TEXT
const std::string DOC_A = "AB\r\nCD\r\n\r\nEF\x1a";
// 0 CR, 1 LF, 2 A, 3 B, 4 CR, 5 LF, 6 C, 7 D, 8 END_OF_TEXT
const std::string DOC_B = "\r\nAB\r\nCD\x1a";
const std::string ONLY_END = "\x1a";
const std::string LF_ONLY = "A\nB\n\nC\x1a";

std::string lineOf(const Presentation &p)
{
	return std::string(p.lineBuffer.chars.begin(),
	                   p.lineBuffer.chars.begin() + p.lineBuffer.length);
}

struct Step {
	const char *name;
	const std::string *doc;
	uint16_t from;
	void (*op)(Presentation &);
	std::string line; // for assembleLine
	uint16_t to;
	bool endOfText;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Step &step, std::ostream *os)
{
	*os << step.name;
}

class LineCursorStep : public ::testing::TestWithParam<Step> {};

TEST_P(LineCursorStep, MovesAndBuildsTheLine)
{
	const Step &step = GetParam();
	MachineFixture f;
	f.loadDocument(*step.doc);
	Presentation &p = f.presentation();
	p.stream.readPosition = step.from;
	step.op(p);
	EXPECT_EQ(p.stream.readPosition, step.to);
	EXPECT_EQ(p.endOfText, step.endOfText);
	if (step.op == assembleLine) {
		EXPECT_EQ(lineOf(p), step.line);
	}
}

const std::string LONG_LINE = std::string(130, 'x') + "\r\nnext\x1a";
const std::string TABBED = "A\tB\x1a";
const std::string CONTROLS = "A\x07"
                             "B\x1b"
                             "C\x7f\xc8\x1a";
const std::string NO_END = "AB\r\nCD";

INSTANTIATE_TEST_SUITE_P(
    Documents, LineCursorStep,
    ::testing::Values(Step{"A_assemble_0", &DOC_A, 0, assembleLine, "AB", 2, false},
                      Step{"A_assemble_2", &DOC_A, 2, assembleLine, "CD", 6, false},
                      Step{"A_assemble_6", &DOC_A, 6, assembleLine, "", 8, false},
                      Step{"A_assemble_8", &DOC_A, 8, assembleLine, "EF", 12, true},
                      Step{"A_next_0", &DOC_A, 0, nextLine, "", 2, false},
                      Step{"A_next_2", &DOC_A, 2, nextLine, "", 6, false},
                      Step{"A_next_6", &DOC_A, 6, nextLine, "", 8, false},
                      Step{"A_next_8", &DOC_A, 8, nextLine, "", 12, true},
                      Step{"A_next_12", &DOC_A, 12, nextLine, "", 12, true},
                      Step{"A_previous_12", &DOC_A, 12, previousLine, "", 8, false},
                      Step{"A_previous_8", &DOC_A, 8, previousLine, "", 6, false},
                      Step{"A_previous_6", &DOC_A, 6, previousLine, "", 2, false},
                      // The first line has two characters: position 2 stays.
                      Step{"A_previous_2", &DOC_A, 2, previousLine, "", 2, false},
                      Step{"B_assemble_0", &DOC_B, 0, assembleLine, "", 1, false},
                      Step{"B_assemble_1", &DOC_B, 1, assembleLine, "AB", 4, false},
                      Step{"B_next_0", &DOC_B, 0, nextLine, "", 4, false},
                      Step{"B_previous_4", &DOC_B, 4, previousLine, "", 0, false},
                      Step{"OnlyEnd_assemble", &ONLY_END, 0, assembleLine, "", 0, true},
                      Step{"OnlyEnd_next", &ONLY_END, 0, nextLine, "", 0, true},
                      Step{"OnlyEnd_previous", &ONLY_END, 0, previousLine, "", 0, false},
                      Step{"Tab_is_five_spaces", &TABBED, 0, assembleLine, "A     B", 3, true},
                      Step{"Long_line_cut_at_128", &LONG_LINE, 0, assembleLine,
                           std::string(128, 'x'), 130, false},
                      Step{"Controls_left_out", &CONTROLS, 0, assembleLine, "ABC\x7f\xc8", 7, true},
                      // Lines ended by LF alone come out one by one; an empty one (two LF
                      // in a row) is passed over.
                      Step{"LF_assemble_0", &LF_ONLY, 0, assembleLine, "A", 1, false},
                      Step{"LF_assemble_1", &LF_ONLY, 1, assembleLine, "B", 3, false},
                      Step{"LF_assemble_3", &LF_ONLY, 3, assembleLine, "C", 6, true},
                      // ...but only CR stops the navigation.
                      Step{"LF_next_runs_to_end", &LF_ONLY, 0, nextLine, "", 6, true},
                      Step{"LF_previous_returns_to_0", &LF_ONLY, 6, previousLine, "", 0, false},
                      // No END_OF_TEXT within the fill: the fill count ends the document.
                      Step{"NoEnd_assemble", &NO_END, 2, assembleLine, "CD", 6, true},
                      Step{"NoEnd_next", &NO_END, 2, nextLine, "", 6, true}),
    [](const ::testing::TestParamInfo<Step> &param) { return std::string(param.param.name); });

TEST(LineCursor, EndOfTextStopsAssemblyAndDescentUntilPreviousLineClearsIt)
{
	MachineFixture f;
	f.loadDocument(DOC_A);
	Presentation &p = f.presentation();
	p.stream.readPosition = 2;
	p.endOfText = true;
	assembleLine(p);
	EXPECT_EQ(p.lineBuffer.length, 0);
	nextLine(p);
	EXPECT_EQ(p.stream.readPosition, 2);
	previousLine(p);
	EXPECT_FALSE(p.endOfText);
}

TEST(LineCursor, WalkingTheWholeDocumentNeverPassesTheFillCount)
{
	MachineFixture f;
	// Ends on a CR: the fill count must stop every search.
	f.loadDocument("one\r\ntwo\r");
	Presentation &p = f.presentation();
	for (int i = 0; i < 5; ++i) {
		nextLine(p);
		EXPECT_LE(p.stream.readPosition, p.stream.fillCount);
		assembleLine(p);
		EXPECT_LE(p.stream.readPosition, p.stream.fillCount);
		p.endOfText = false;
	}
	for (int i = 0; i < 5; ++i)
		previousLine(p);
	EXPECT_EQ(p.stream.readPosition, 0);
}

} // namespace
} // namespace placard
