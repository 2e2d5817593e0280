#include "app/ui/skin/ThemeManager.h"

namespace vek {

namespace {
int g_current = 0;
}

QStringList TThemeManager::Names()
{
    return {"Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue"};
}

void TThemeManager::Apply(int index)
{
    g_current = (index >= 0 && index < Count()) ? index : 0;
}

int TThemeManager::Current()
{
    return g_current;
}

} // namespace vek
