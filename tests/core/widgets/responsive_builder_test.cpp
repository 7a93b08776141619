/*
 * Resizes a window around a ResponsiveBuilder whose three builders log their names, so a rebuild
 * shows as a new list entry and a width within the same class adds none.
 */
#include "core/widgets/responsive_builder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

using orvanta::AppBreakpoints;
using orvanta::ResponsiveBuilder;

TEST(ResponsiveBuilderTest, BuildsForTheWidthClassAndRebuildsOnlyWhenItChanges)
{
    QWidget window;
    window.resize(500, 400);
    QStringList built;
    const auto builder = [&](const char* name) {
        // Copies the name pointer, since this lambda outlives the call that made it; the literal
        // behind it lasts as long as the program.
        return [&built, name] {
            built << QString::fromLatin1(name);
            return new QLabel(QString::fromLatin1(name));
        };
    };
    auto* responsive = new ResponsiveBuilder(builder("mobile"), builder("tablet"), builder("desktop"));
    (new QVBoxLayout(&window))->addWidget(responsive);
    window.show();
    EXPECT_EQ(built, QStringList{QStringLiteral("mobile")});
    EXPECT_EQ(qobject_cast<QLabel*>(responsive->current())->text(), QStringLiteral("mobile"));

    // Six resizes add three builds; the last jumps from 1400 to 599 with no tablet between.
    window.resize(580, 400); // still compact
    window.resize(600, 400);
    window.resize(1023, 400);
    window.resize(1024, 400);
    window.resize(1400, 400);
    window.resize(599, 400);
    EXPECT_EQ(built, (QStringList{QStringLiteral("mobile"), QStringLiteral("tablet"), QStringLiteral("desktop"),
                                  QStringLiteral("mobile")}));
    EXPECT_EQ(responsive->builtFor(), AppBreakpoints::WidthClass::Compact);
    EXPECT_EQ(qobject_cast<QLabel*>(responsive->current())->text(), QStringLiteral("mobile"));
    EXPECT_EQ(responsive->findChildren<QLabel*>().size(), 4); // replaced views go later
    // No event loop runs here, so the pending deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(responsive->findChildren<QLabel*>().size(), 1);
}
