#pragma once
// Where the printed request letter puts its fixed texts: x as a distance from the left margin X0,
// y as a distance below the paper's top edge.

#include <string>
#include <vector>

namespace vorovoz::output {

struct LetterLabel {
    double dx;
    double belowTop;
    std::string text;  // code page 850
};

// A fill-in field: its labels at X0 + 930 and its box from X0 + 1430 to R − 90.
struct LetterField {
    std::vector<LetterLabel> labels;
    double lower;      // the box's lower edge below the top
    double upper;      // its upper edge below the top
    double split = 0;  // a line across the box, 0 for none
};

// The labels and paragraphs in "8.Arial".
const std::vector<LetterLabel>& letterLabels();
// The request number and target date labels and the request sentence in "10.Arial".
const std::vector<LetterLabel>& letterRequestLabels();
// The twelve fill-in fields in "10.Arial".
const std::vector<LetterField>& letterFields();

}  // namespace vorovoz::output
