/*
 * Checks dos wildcard patterns and matches names against them. Parser reads the text into a table
 * of Node entries that refer to each other by index, and Matcher then works out, for a node and a
 * start position, every position where a match can end. A name matches when the root node, started
 * at 0, can end at the name's last position. Nothing is kept between calls: parsing for the caller
 * only checks and copies the text, and matching parses that text again.
 */
#include "platform/dos/Pattern.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/dos/DosError.h"

namespace {

// In pattern text: "?" is Any, "[...]" Class, "%" Empty, "(a|b)" Alternatives, "#" Repeat (zero or
// more times) and "~" Not.
enum class Kind { Literal, Any, Class, Empty, Sequence, Alternatives, Repeat, Not };

// One entry of the table. Children are indexes, not pointers, because the vector may move its
// entries while it grows. A child is added before its parent, so its index is lower and the tree
// has no cycles.
struct Node {
    explicit Node(Kind k) : kind(k) {}
    Kind kind;
    unsigned char literal = 0;
    bool negated = false;
    // Inclusive low and high bounds; a single character is stored as a range of itself.
    std::vector<std::pair<unsigned char, unsigned char>> ranges;
    std::vector<int> children;
};

// Each "(" and each "#" or "~" prefix counts as a level. The limit protects the stack here and in
// Matcher, whose recursion follows the same tree.
constexpr int MAX_DEPTH = 64;

// Recursive-descent reading of the pattern syntax into a node table.
class Parser {
public:
    Parser(const unsigned char *text, bool noCase) : p_(text), noCase_(noCase) {}

    bool parse(std::vector<Node> &nodes, int &root)
    {
        nodes_ = &nodes;
        root = sequence(0);
        // A stray ")" ends the outermost sequence early without an error; the check for the
        // closing zero is what rejects it. On failure root must not be used.
        return ok_ && *p_ == 0;
    }

    // Tells that special syntax was read, not that several names can match: a quoted character
    // sets it too, since the quote mark stays in the text and a plain comparison would fail.
    bool wild() const { return wild_; }

private:
    unsigned char fold(unsigned char c) const
    {
        return noCase_ ? static_cast<unsigned char>(ToLower(c)) : c;
    }

    int add(Node node)
    {
        nodes_->push_back(std::move(node));
        return static_cast<int>(nodes_->size()) - 1;
    }

    // Reads items up to the end, a ")" or, inside parentheses, a "|". At depth 0 a "|" is an
    // ordinary character. An empty branch, as in "(a|)", gives a node without children that
    // matches empty text.
    int sequence(int depth)
    {
        if (depth > MAX_DEPTH) {
            ok_ = false;
            return -1;
        }
        Node seq(Kind::Sequence);
        while (ok_ && *p_ && *p_ != ')' && !(*p_ == '|' && depth > 0)) {
            int item = this->item(depth);
            if (item < 0)
                break;
            seq.children.push_back(item);
        }
        if (seq.children.size() == 1)
            return seq.children[0];
        return add(std::move(seq));
    }

    // A prefix applies to the one item that follows: "#ab" is any number of "a" and then one "b",
    // while "#(ab)" repeats both. Prefixes nest, so "~#?" negates the repeat.
    int item(int depth)
    {
        if (*p_ == '#' || *p_ == '~') {
            wild_ = true;
            if (depth > MAX_DEPTH) {
                ok_ = false;
                return -1;
            }
            Kind kind = *p_ == '#' ? Kind::Repeat : Kind::Not;
            ++p_;
            // A prefix with nothing behind it makes the whole pattern invalid.
            if (!*p_ || *p_ == ')' || (*p_ == '|' && depth > 0)) {
                ok_ = false;
                return -1;
            }
            int child = item(depth + 1);
            if (child < 0)
                return -1;
            Node node(kind);
            node.children.push_back(child);
            return add(std::move(node));
        }
        return atom(depth);
    }

    int atom(int depth)
    {
        unsigned char c = *p_;
        switch (c) {
        case '?':
            wild_ = true;
            ++p_;
            return add(Node(Kind::Any));
        case '%':
            wild_ = true;
            ++p_;
            return add(Node(Kind::Empty));
        case '\'':
            wild_ = true;
            ++p_;
            if (!*p_) {
                ok_ = false;
                return -1;
            }
            // The quoted character loses its special meaning, so "'?" matches a question mark
            // only.
            return literal(*p_++);
        case '[':
            wild_ = true;
            ++p_;
            return character_class();
        case '(': {
            wild_ = true;
            ++p_;
            Node alt(Kind::Alternatives);
            for (;;) {
                int branch = sequence(depth + 1);
                // sequence may return a valid index even after an error, so ok_ is tested and not
                // the index.
                if (!ok_)
                    return -1;
                alt.children.push_back(branch);
                if (*p_ == '|') {
                    ++p_;
                    continue;
                }
                if (*p_ == ')') {
                    ++p_;
                    break;
                }
                ok_ = false;  // no closing parenthesis
                return -1;
            }
            return add(std::move(alt));
        }
        // Outside a class or group these are errors; as ordinary characters they must be quoted.
        case ']':
        case ')':
            ok_ = false;
            return -1;
        default:
            ++p_;
            return literal(c);
        }
    }

    int literal(unsigned char c)
    {
        Node node(Kind::Literal);
        node.literal = fold(c);
        return add(std::move(node));
    }

    // Reads one member, quoted or not. False means the text ended, for example right after a quote
    // mark.
    bool class_char(unsigned char &c)
    {
        if (*p_ == '\'') {
            ++p_;
        }
        if (!*p_)
            return false;
        // Both bounds of a range pass through here, so without case "[A-F]" is stored as "a" to
        // "f", matching the folded name.
        c = fold(*p_++);
        return true;
    }

    int character_class()
    {
        Node node(Kind::Class);
        if (*p_ == '~') {
            node.negated = true;
            ++p_;
        }
        while (*p_ && *p_ != ']') {
            unsigned char low, high;
            if (!class_char(low)) {
                ok_ = false;
                return -1;
            }
            high = low;
            // A "-" just before the closing bracket is an ordinary character: "[a-]" holds "a" and
            // "-".
            if (*p_ == '-' && p_[1] && p_[1] != ']') {
                ++p_;
                if (!class_char(high)) {
                    ok_ = false;
                    return -1;
                }
            }
            node.ranges.emplace_back(low, high);
        }
        // An unclosed class is refused, and so is one without members, such as "[]" or "[~]".
        if (*p_ != ']' || node.ranges.empty()) {
            ok_ = false;
            return -1;
        }
        ++p_;
        return add(std::move(node));
    }

    const unsigned char *p_;
    bool noCase_;
    bool ok_ = true;
    bool wild_ = false;
    std::vector<Node> *nodes_ = nullptr;
};

// For every node and start position, the set of end positions it can
// match to, as bit sets, each computed once. Time is bounded by
// nodes x length x length / 64 words of work.
class Matcher {
public:
    // Positions run from 0 to length inclusive, one more than there are characters, so a name of
    // 63 characters fits one word and one of 64 needs two.
    Matcher(const std::vector<Node> &nodes, const unsigned char *name, size_t length, bool noCase)
        : nodes_(nodes), name_(name), n_(length), noCase_(noCase), words_((length + 1 + 63) / 64),
          memo_(nodes.size()), done_(nodes.size())
    {
    }

    bool full_match(int root)
    {
        const uint64_t *ends = this->ends(root, 0);
        return (ends[n_ / 64] >> (n_ % 64)) & 1;
    }

private:
    using Set = std::vector<uint64_t>;

    static void set_bit(uint64_t *set, size_t i) { set[i / 64] |= uint64_t(1) << (i % 64); }
    static bool has_bit(const uint64_t *set, size_t i) { return (set[i / 64] >> (i % 64)) & 1; }

    unsigned char at(size_t i) const
    {
        return noCase_ ? static_cast<unsigned char>(ToLower(name_[i])) : name_[i];
    }

    // Memory for a node is taken on first use and cleared once. The outer tables never grow, so
    // pointers returned here stay valid while the matcher exists.
    uint64_t *slot(int node, size_t i)
    {
        if (memo_[node].empty()) {
            memo_[node].assign((n_ + 1) * words_, 0);
            done_[node].assign(n_ + 1, 0);
        }
        return memo_[node].data() + i * words_;
    }

    bool class_has(const Node &node, unsigned char c) const
    {
        bool in = false;
        for (const auto &range : node.ranges)
            if (c >= range.first && c <= range.second) {
                in = true;
                break;
            }
        // The comparison flips the result for a class that starts with "~".
        return in != node.negated;
    }

    // Returns the set of end positions for this node when it starts at i. The done flag makes each
    // pair of node and position cost its work only once, which keeps nested repeats from growing
    // exponentially.
    const uint64_t *ends(int index, size_t i)
    {
        uint64_t *out = slot(index, i);
        if (done_[index][i])
            return out;
        const Node &node = nodes_[index];
        switch (node.kind) {
        case Kind::Literal:
            if (i < n_ && at(i) == node.literal)
                set_bit(out, i + 1);
            break;
        case Kind::Any:
            if (i < n_)
                set_bit(out, i + 1);
            break;
        case Kind::Class:
            if (i < n_ && class_has(node, at(i)))
                set_bit(out, i + 1);
            break;
        case Kind::Empty:
            set_bit(out, i);
            break;
        case Kind::Sequence: {
            // current holds the positions reached so far and each child carries them forward. For
            // "#?b" on "ab", {0} becomes {0, 1, 2} after the repeat, and "b" fits only at 1, which
            // leaves {2}: a full match.
            Set current(words_, 0), next(words_, 0);
            set_bit(current.data(), i);
            for (int child : node.children) {
                std::fill(next.begin(), next.end(), 0);
                for (size_t p = i; p <= n_; ++p)
                    if (has_bit(current.data(), p)) {
                        const uint64_t *e = ends(child, p);
                        for (size_t w = 0; w < words_; ++w)
                            next[w] |= e[w];
                    }
                current.swap(next);
            }
            // slot() may have moved nothing: memo_ of this node is separate.
            out = slot(index, i);
            for (size_t w = 0; w < words_; ++w)
                out[w] = current[w];
            break;
        }
        case Kind::Alternatives:
            for (int child : node.children) {
                const uint64_t *e = ends(child, i);
                out = slot(index, i);
                for (size_t w = 0; w < words_; ++w)
                    out[w] |= e[w];
            }
            break;
        case Kind::Repeat:
            // Fill from the end backwards so each position only joins sets
            // already known: no recursion along the name.
            for (size_t j = n_ + 1; j-- > i;) {
                if (done_[index][j])
                    continue;
                const uint64_t *e = ends(node.children[0], j);
                uint64_t *own = slot(index, j);
                // Zero repeats: the node may end where it starts.
                set_bit(own, j);
                // Starting at j + 1 leaves out empty matches of the child, which would refer to
                // the unfinished set of j itself. For "#a" on "aab" the sets are {3}, {2}, {1, 2}
                // and finally {0, 1, 2}.
                for (size_t k = j + 1; k <= n_; ++k)
                    if (has_bit(e, k)) {
                        // Positions behind j are finished already, as each fill runs down from the
                        // end, so slot is enough and no recursion is needed.
                        const uint64_t *later = slot(index, k);
                        for (size_t w = 0; w < words_; ++w)
                            own[w] |= later[w];
                    }
                done_[index][j] = 1;
            }
            return slot(index, i);
        case Kind::Not: {
            const uint64_t *e = ends(node.children[0], i);
            out = slot(index, i);
            // Every end from i on that the child cannot reach, the empty match included. For
            // "~(a)b" on "ab" this gives {0, 2}; "b" fits at neither, so the name fails.
            for (size_t j = i; j <= n_; ++j)
                if (!has_bit(e, j))
                    set_bit(out, j);
            break;
        }
        }
        done_[index][i] = 1;
        return out;
    }

    const std::vector<Node> &nodes_;
    const unsigned char *name_;
    size_t n_;
    bool noCase_;
    size_t words_;
    std::vector<Set> memo_;
    std::vector<std::vector<unsigned char>> done_;
};

LONG parse_pattern(CONST_STRPTR source, STRPTR dest, LONG destLength, bool noCase)
{
    if (!source || !dest) {
        SetIoErr(ERROR_BAD_PATTERN);
        return -1;
    }
    size_t length = strlen(source);
    // Asks for two bytes more than the text: a pattern of 3 characters needs destLength 5. All
    // checks come before the copy, so dest is untouched on failure.
    if (destLength < 0 || static_cast<size_t>(destLength) < length + 2) {
        SetIoErr(ERROR_LINE_TOO_LONG);
        return -1;
    }
    std::vector<Node> nodes;
    int root;
    Parser parser(reinterpret_cast<const unsigned char *>(source), noCase);
    if (!parser.parse(nodes, root)) {
        SetIoErr(ERROR_BAD_PATTERN);
        return -1;
    }
    // dest receives the pattern as text, quote marks and all, not a compiled form.
    for (size_t i = 0; i < length; ++i)
        dest[i] = noCase ? static_cast<char>(ToLower(static_cast<unsigned char>(source[i]))) : source[i];
    dest[length] = 0;
    return parser.wild() ? 1 : 0;
}

// A bad pattern and a plain mismatch both return FALSE; only the bad pattern sets an error here.
BOOL match_pattern(CONST_STRPTR pattern, CONST_STRPTR name, bool noCase)
{
    if (!pattern || !name)
        return FALSE;
    std::vector<Node> nodes;
    int root;
    Parser parser(reinterpret_cast<const unsigned char *>(pattern), noCase);
    if (!parser.parse(nodes, root)) {
        SetIoErr(ERROR_BAD_PATTERN);
        return FALSE;
    }
    size_t length = strlen(name);
    if (root < 0)
        return length == 0 ? TRUE : FALSE;
    // Matcher keeps references to nodes and name, so both must outlive it.
    Matcher matcher(nodes, reinterpret_cast<const unsigned char *>(name), length, noCase);
    return matcher.full_match(root) ? TRUE : FALSE;
}

}  // namespace

LONG ParsePattern(CONST_STRPTR source, STRPTR dest, LONG destLength)
{
    return parse_pattern(source, dest, destLength, false);
}

// The copy is in lower case, so it belongs with MatchPatternNoCase; given to MatchPattern,
// "README" would become "readme" and miss the name "README".
LONG ParsePatternNoCase(CONST_STRPTR source, STRPTR dest, LONG destLength)
{
    return parse_pattern(source, dest, destLength, true);
}

BOOL MatchPattern(CONST_STRPTR pattern, CONST_STRPTR name)
{
    return match_pattern(pattern, name, false);
}

// Folds the pattern again while parsing, so a pattern that never went through ParsePatternNoCase
// works as well.
BOOL MatchPatternNoCase(CONST_STRPTR pattern, CONST_STRPTR name)
{
    return match_pattern(pattern, name, true);
}
