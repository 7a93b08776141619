/*
 * Checks how the file selector turns the app's type groups into the name filters of a Qt file
 * dialog, and that bad calls end before a dialog exists. Most checks call the static nameFilters
 * directly with maps built by group(); the last test registers the plugin on an Engine and goes
 * through the channel.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include "plugins/support/method_arguments.h"
#include "support/coro.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace orvanta::plugins {
namespace {

// Builds one type group in the map form the channel carries; an empty label, extension list or
// MIME list is still present as a key.
QVariantMap group(const QString& label, const QStringList& extensions, const QStringList& mimeTypes = {})
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("extensions"), extensions},
            {QStringLiteral("mimeTypes"), mimeTypes}};
}

QString failureOf(const QVariantList& groups)
{
    try {
        FileSelectorPlugin::nameFilters(QStringLiteral("openFile"), groups);
    } catch (const engine::PlatformException& e) {
        return e.code();
    }
    return {};
}

TEST(FileSelectorPlugin, TypeGroupsBecomeDialogFilters)
{
    // One group gives one filter. A leading "." or "*." is dropped before "*." is added, letter
    // case is kept, and the second "pdf" disappears.
    EXPECT_EQ(FileSelectorPlugin::nameFilters(QStringLiteral("openFile"),
                                              {group(QStringLiteral("اسناد"), {"pdf", ".DOCX", "*.xlsx", "pdf"})}),
              QStringList{QStringLiteral("اسناد (*.pdf *.DOCX *.xlsx)")});
    // A group that names no type accepts every file and gets a stock label, whereas an empty list
    // of groups, checked last, gives no filter at all.
    EXPECT_EQ(FileSelectorPlugin::nameFilters(QStringLiteral("openFile"), {group({}, {})}),
              QStringList{QStringLiteral("Files (*)")});
    const QStringList images =
        FileSelectorPlugin::nameFilters(QStringLiteral("openFile"), {group(QStringLiteral("Images"), {}, {"image/png"})});
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images.first().contains(QStringLiteral("*.png"))) << images.first().toStdString();
    EXPECT_TRUE(FileSelectorPlugin::nameFilters(QStringLiteral("openFile"), {}).isEmpty());
}

TEST(FileSelectorPlugin, MalformedTypeGroupsAreRefused)
{
    const QString invalid = QString::fromLatin1(kInvalidArguments);
    EXPECT_EQ(failureOf({QStringLiteral("pdf")}), invalid);
    EXPECT_EQ(failureOf({group({}, {"*"})}), invalid);
    // Extensions end up inside "(*.ext *.ext)", where a space separates patterns and a bracket
    // closes the list. Let through, "pdf) (*" would read "(*.pdf) (*)".
    EXPECT_EQ(failureOf({group({}, {"p df"})}), invalid);
    EXPECT_EQ(failureOf({group({}, {"../x"})}), invalid);
    EXPECT_EQ(failureOf({group({}, {"pdf) (*"})}), invalid);
    // A MIME type the system does not know yields no suffix, so it is refused rather than widened
    // to all files.
    EXPECT_EQ(failureOf({group({}, {}, {"no/such-type-here"})}), invalid);
}

TEST(FileSelectorPlugin, BadCallsFailWithoutOpeningADialog)
{
    engine::Engine engine;
    auto registrar = engine.registrarForPlugin(QStringLiteral("file_selector"));
    FileSelectorRegisterWithRegistrar(&registrar);
    const auto failure = [&](const QString& method, const QVariant& arguments) -> QString {
        try {
            test::run(engine.invokeMethod(QString::fromLatin1(kFileSelectorChannel), method, arguments));
        } catch (const engine::PlatformException& e) {
            return e.code();
        }
        return {};
    };
    EXPECT_EQ(failure(QStringLiteral("openFile"), QVariantMap{{QStringLiteral("acceptedTypeGroups"), QStringLiteral("pdf")}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("saveFile"), QVariantMap{{QStringLiteral("suggestedName"), 5}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("getDirectoryPath"), {}), QString::fromLatin1(kUnimplemented));
    // topLevelWidgets() lists hidden windows too, so a dialog that was created but not shown would
    // also be found.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QFileDialog*>(widget), nullptr);
}

} // namespace
} // namespace orvanta::plugins
