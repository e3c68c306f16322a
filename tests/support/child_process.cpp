/*
 * Cuts a command line into words in one pass over its characters, remembering which quote is open
 * and whether a word has begun.
 */
#include "support/child_process.h"

namespace vigil::testing_support {

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : text) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            // The quote itself begins a word, so '' or "" gives an empty argument instead of none.
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace vigil::testing_support
