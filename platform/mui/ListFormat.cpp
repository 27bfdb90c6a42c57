// Column formats of the list classes: parsing and widths.

#include "platform/mui/ListFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a format string into column records and shares a pixel width among them. ListFormat_Parse
// splits at commas, parse_part splits each part at spaces, and parse_option sets one field an
// option. ListFormat_Widths holds each natural width between a floor and a ceiling, then grows or
// shrinks the columns until they and their gaps fill the total, as far as those limits let it. No
// state is kept between calls.
constexpr LONG kNoCeiling = 1 << 30;

// prefix is the length of the option's name with its "=". Text that is no number gives 0.
LONG number_after(const std::string &option, size_t prefix)
{
    return static_cast<LONG>(std::strtol(option.c_str() + prefix, nullptr, 10));
}

bool starts_with(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void parse_option(const std::string &option, ListColumn &column)
{
    if (option == "BAR")
        column.bar = true;
    else if (starts_with(option, "W="))
        column.weight = std::max<LONG>(0, number_after(option, 2));
    else if (starts_with(option, "MIW="))
        column.minPercent = std::clamp<LONG>(number_after(option, 4), 0, 100);
    else if (starts_with(option, "MAW="))
        column.maxPercent = std::clamp<LONG>(number_after(option, 4), 0, 100);
    else if (starts_with(option, "DELTA="))
        column.delta = std::clamp<LONG>(number_after(option, 6), 0, 1000);
    else if (starts_with(option, "P="))
        column.preParse = option.substr(2);
}

// As spaces and commas both separate, the text of P= can hold neither. Runs of spaces give empty
// pieces, which are skipped.
void parse_part(const std::string &part, ListColumn &column)
{
    size_t at = 0;
    while (at < part.size()) {
        size_t space = part.find(' ', at);
        size_t end = space == std::string::npos ? part.size() : space;
        if (end > at)
            parse_option(part.substr(at, end - at), column);
        at = end + 1;
    }
}

}  // namespace

void ListFormat_Parse(const char *format, std::vector<ListColumn> &columns)
{
    columns.clear();
    std::string spec = format ? format : "";
    size_t at = 0;
    // Runs at least once, so an empty format still gives one column. A comma at the very end adds
    // a plain column, because at then equals the size.
    do {
        size_t comma = spec.find(',', at);
        size_t end = comma == std::string::npos ? spec.size() : comma;
        ListColumn column;
        parse_part(spec.substr(at, end - at), column);
        columns.push_back(column);
        at = end + 1;
    } while (at <= spec.size() && static_cast<LONG>(columns.size()) < LIST_MAX_COLUMNS);
}

void ListFormat_Widths(const std::vector<ListColumn> &columns, const std::vector<LONG> &natural, LONG total,
                       std::vector<LONG> &widths, std::vector<LONG> &left)
{
    size_t n = columns.size();
    widths.assign(n, 0);
    left.assign(n, 0);
    if (n == 0)
        return;
    total = std::max<LONG>(0, total);
    std::vector<LONG> floor(n, 0), ceiling(n, kNoCeiling);
    LONG gaps = 0, used = 0;
    for (size_t c = 0; c < n; ++c) {
        const ListColumn &column = columns[c];
        LONG width = c < natural.size() ? std::max<LONG>(0, natural[c]) : 0;
        // Multiplied in 64 bits, so a large total cannot overflow.
        if (column.minPercent >= 0)
            floor[c] = static_cast<LONG>(static_cast<int64_t>(total) * column.minPercent / 100);
        // The minimum wins over a smaller maximum: MIW=50 and MAW=20 of 200 pixels make both
        // limits 100. This also keeps the bounds of the clamp in order.
        if (column.maxPercent >= 0)
            ceiling[c] = std::max(floor[c], static_cast<LONG>(static_cast<int64_t>(total) * column.maxPercent / 100));
        widths[c] = std::clamp(width, floor[c], ceiling[c]);
        used += widths[c];
        if (c + 1 < n)
            gaps += column.delta;
    }
    LONG room = total - gaps - used;
    if (room > 0) {
        // Left-over room by weight, within each column's maximum.
        int64_t weights = 0;
        for (const ListColumn &column : columns)
            weights += std::max<LONG>(0, column.weight);
        if (weights == 0) {
            widths[n - 1] = std::min(ceiling[n - 1], widths[n - 1] + room);
        } else {
            // Room 10 over three weights of 1 gives 3 each, and the last column gets the 1 left.
            // What a column at its ceiling refused is part of that rest too.
            LONG given = 0;
            for (size_t c = 0; c < n; ++c) {
                LONG share = static_cast<LONG>(room * std::max<LONG>(0, columns[c].weight) / weights);
                LONG grown = std::min(ceiling[c], widths[c] + share);
                given += grown - widths[c];
                widths[c] = grown;
            }
            // What rounding kept back goes to the last weighted column.
            for (size_t c = n; c-- > 0;)
                if (columns[c].weight > 0) {
                    widths[c] = std::min(ceiling[c], widths[c] + (room - given));
                    break;
                }
        }
    } else if (room < 0) {
        // Too wide: every column gives up room above its minimum in proportion.
        int64_t spare = 0;
        for (size_t c = 0; c < n; ++c)
            spare += widths[c] - floor[c];
        // No more is cut than the columns have above their floors; when the floors and gaps alone
        // exceed the total, the columns stay too wide.
        int64_t cut = std::min<int64_t>(-room, spare);
        int64_t taken = 0;
        size_t lastShrunk = n;
        // Widths 50 and 25 with 10 to cut and no floors lose 6 and 3; the 1 left comes off the
        // second, giving 44 and 21. With no spare the loop is skipped, which also avoids dividing
        // by zero.
        for (size_t c = 0; c < n && spare > 0; ++c) {
            int64_t share = (widths[c] - floor[c]) * cut / spare;
            widths[c] -= static_cast<LONG>(share);
            taken += share;
            if (widths[c] > floor[c])
                lastShrunk = c;
        }
        // What rounding left comes off the last column that has room above its minimum.
        if (lastShrunk < n)
            widths[lastShrunk] -= static_cast<LONG>(std::min<int64_t>(cut - taken, widths[lastShrunk] - floor[lastShrunk]));
    }
    LONG x = 0;
    for (size_t c = 0; c < n; ++c) {
        left[c] = x;
        x += widths[c] + columns[c].delta;
    }
}
