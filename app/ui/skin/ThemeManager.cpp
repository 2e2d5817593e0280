/*
 * Applies a theme to the whole application by switching to the Fusion style, setting the palette
 * and setting the style sheet, and it remembers the index last applied. Palette, StyleSheet and
 * ListStripe build their results from the same colour set, so they can be asked for without
 * applying anything. Every entry point first maps an invalid index to 0.
 */
#include "app/ui/skin/ThemeManager.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include "app/ui/skin/ThemeColours.h"
#include "app/ui/skin/ThemeStyleSheet.h"

namespace vek {

namespace {

// Set only by Apply and read by Current.
int g_current = 0;

int Valid(int index)
{
    return (index >= 0 && index < TThemeManager::Count()) ? index : 0;
}

// Every theme draws on Fusion: it takes its colours from the palette on every platform, so
// the parts the style sheet leaves alone (fields, combo boxes, check marks) follow the theme.
// The application deletes a style it replaces, which clears the pointer.
QPointer<QStyle> g_fusion;

void UseFusion()
{
    // Fusion is created only once: later Applies reuse it, and a fresh one is made only after the
    // application has replaced and deleted it.
    if (g_fusion)
        return;
    g_fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (g_fusion)
        QApplication::setStyle(g_fusion); // the application takes ownership
}

} // namespace

QStringList TThemeManager::Names()
{
    return {"Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue"};
}

QPalette TThemeManager::Palette(int index)
{
    const TThemeColours& c = ThemeColours(Valid(index));
    // This constructor derives the remaining roles from the button and window colours. The loop
    // then overrides the roles the theme sets for the active and inactive groups, and the disabled
    // group is set separately below.
    QPalette p(c.Button, c.Window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, c.Text);
        p.setColor(group, QPalette::Text, c.Text);
        p.setColor(group, QPalette::ButtonText, c.Text);
        p.setColor(group, QPalette::Base, c.Base);
        p.setColor(group, QPalette::AlternateBase, c.Stripe);
        p.setColor(group, QPalette::Highlight, c.Accent);
        p.setColor(group, QPalette::HighlightedText, c.AccentText);
        p.setColor(group, QPalette::ToolTipBase, c.Base);
        p.setColor(group, QPalette::ToolTipText, c.Text);
        p.setColor(group, QPalette::PlaceholderText, c.Disabled);
        p.setColor(group, QPalette::Link, c.AccentDark);
        p.setColor(group, QPalette::LinkVisited, MixColour(c.AccentDark, c.Text, 0.4));
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Mid, c.Border);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.Disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, c.Disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.Disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, c.Window);
    p.setColor(QPalette::Disabled, QPalette::Button, c.Window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.Disabled);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.Base);
    p.setColor(QPalette::Disabled, QPalette::AlternateBase, c.Stripe);
    return p;
}

QString TThemeManager::StyleSheet(int index)
{
    return ThemeStyleSheet(ThemeColours(Valid(index)));
}

QColor TThemeManager::ListStripe(int index)
{
    return ThemeColours(Valid(index)).Stripe;
}

void TThemeManager::Apply(int index)
{
    index = Valid(index);
    // Without a QApplication nothing is restyled, yet the index is still recorded as current.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        UseFusion();
        QApplication::setPalette(Palette(index));
        app->setStyleSheet(StyleSheet(index));
    }
    g_current = index;
}

int TThemeManager::Current()
{
    return g_current;
}

} // namespace vek
