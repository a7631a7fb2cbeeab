// Rounding shared by the layout rules.
#include "core/records/layout.h"

namespace tarnwick::records {

std::int64_t HalfToEven(std::int64_t twice)
{
    const std::int64_t floor = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    if (twice % 2 == 0)
        return floor;
    return floor % 2 == 0 ? floor : floor + 1;
}

} // namespace tarnwick::records
