/*
 * Maps each width class to fixed pixel values, wider classes getting more room.
 */
#include "core/widgets/app_spacing.h"

namespace orvanta {

QMargins AppSpacing::pagePadding(AppBreakpoints::WidthClass widthClass)
{
    switch (widthClass) {
    case AppBreakpoints::WidthClass::Desktop:
        return {32, 24, 32, 24};
    case AppBreakpoints::WidthClass::Tablet:
        return {24, 24, 24, 24};
    case AppBreakpoints::WidthClass::Compact:
        // Compact leaves the switch for the return below, which also serves as the fallback for a
        // value outside the enumeration.
        break;
    }
    return {16, 16, 16, 16};
}

int AppSpacing::gutter(AppBreakpoints::WidthClass widthClass)
{
    switch (widthClass) {
    case AppBreakpoints::WidthClass::Desktop:
        return 24;
    case AppBreakpoints::WidthClass::Tablet:
        return 16;
    case AppBreakpoints::WidthClass::Compact:
        break;
    }
    return 12;
}

} // namespace orvanta
