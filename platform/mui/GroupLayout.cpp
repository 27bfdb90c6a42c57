#include "platform/mui/GroupLayout.h"

#include <algorithm>
#include <cmath>

namespace {

double sum_at(const std::vector<GroupLayoutItem> &items, double t)
{
    double sum = 0;
    for (const GroupLayoutItem &item : items)
        sum += std::clamp(item.weight * t, static_cast<double>(item.min), static_cast<double>(item.max));
    return sum;
}

}  // namespace

void GroupLayout_Distribute(const std::vector<GroupLayoutItem> &items, LONG total, std::vector<LONG> &sizes)
{
    sizes.resize(items.size());
    long long sumMin = 0, sumMax = 0;
    double high = 0;
    for (const GroupLayoutItem &item : items) {
        sumMin += item.min;
        sumMax += item.weight > 0 ? item.max : item.min;
        if (item.weight > 0)
            high = std::max(high, static_cast<double>(item.max) / item.weight);
    }
    if (total <= sumMin || sumMax <= sumMin) {
        for (size_t i = 0; i < items.size(); ++i)
            sizes[i] = items[i].min;
        return;
    }
    if (total >= sumMax) {
        for (size_t i = 0; i < items.size(); ++i)
            sizes[i] = items[i].weight > 0 ? items[i].max : items[i].min;
        return;
    }
    // The sum is continuous and rises with t: bisect for the scale. Sixty
    // halvings bring it well below a pixel for any size up to MUI_MAXMAX.
    double low = 0;
    for (int round = 0; round < 60; ++round) {
        double mid = (low + high) / 2;
        if (sum_at(items, mid) < total)
            low = mid;
        else
            high = mid;
    }
    long long used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const GroupLayoutItem &item = items[i];
        double size = std::clamp(item.weight * high, static_cast<double>(item.min), static_cast<double>(item.max));
        // The bisection may land a hair below a whole pixel.
        sizes[i] = static_cast<LONG>(std::floor(size + 1e-6));
        used += sizes[i];
    }
    // Whole pixels left by rounding go to the first items with room; one
    // pass suffices as fewer pixels are left than there are growing items.
    for (size_t i = 0; i < items.size() && used < total; ++i) {
        if (items[i].weight > 0 && sizes[i] < items[i].max) {
            ++sizes[i];
            ++used;
        }
    }
}

void GroupLayout_SameSize(std::vector<GroupLayoutItem> &items)
{
    if (items.empty())
        return;
    LONG min = 0, max = 0x7fffffff, weight = 0;
    for (const GroupLayoutItem &item : items) {
        min = std::max(min, item.min);
        max = std::min(max, item.max);
        weight = std::max(weight, item.weight);
    }
    max = std::max(max, min);
    for (GroupLayoutItem &item : items)
        item = {min, max, weight};
}
