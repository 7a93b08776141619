#pragma once

// Figures that their screens write in ASCII digits on a Persian screen
// (counts, limits, sizes): each screen is built against the local backend
// and its label read as the user sees it. The rest of the app writes its
// figures in the screen's digits through the formatters.
#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "core/widgets/snack_bar_host.h"
#include "engine/engine.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orvanta::test {

using devserver::Json;
using devserver::Reply;

class AsciiDigitsScreens;

// One statement that a screen writes a figure in ASCII digits: the text the
// screen shows, and the figure it must hold as written (a Persian "۶" in
// place of "6" fails it).
struct DigitsRow
{
    const char* statement;
    std::function<QString(AsciiDigitsScreens&)> shown;
    QString figure;
};

inline void PrintTo(const DigitsRow& row, std::ostream* out)
{
    *out << row.statement;
}

// The app in Persian, the owner signed in by the rows that need it; pages are
// pushed over an empty root. The rows read their screens through it, so what
// they use is public.
class AsciiDigitsScreens : public PageTest, public ::testing::WithParamInterface<DigitsRow>
{
public:
    using PageTest::fallback;
    using PageTest::navigator;
    using PageTest::prefs;
    using PageTest::primary;
    using PageTest::resizeRoot;
    using PageTest::root;
    using PageTest::selectStore;
    using PageTest::session;
    using PageTest::show;
    using PageTest::signIn;
    using PageTest::waitForIdle;

    // Builds the row's screen and looks for its figure as written.
    void check(const DigitsRow& row)
    {
        ASSERT_TRUE(AppFormatters::isFa());
        const QString shown = row.shown(*this);
        EXPECT_TRUE(shown.contains(row.figure)) << "shown: " << shown.toStdString() << "\nwanted: " << row.figure.toStdString();
    }

    // Pushes the page and waits until its first load has settled.
    template<typename Page>
    Page* open(Page* page)
    {
        pushed.push_back(navigator->push(page));
        EXPECT_TRUE(waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    // The visible widget of a type and name anywhere under the root.
    template<typename T>
    T* shownWidget(const QString& name = {})
    {
        T* found = nullptr;
        waitUntil([&] {
            for (T* widget : root->findChildren<T*>(name))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        return found;
    }

    bool snacked(const QString& text)
    {
        return waitUntil([&] { return snacks.contains(text); });
    }

    // The answer the backend gives to a read now, to be changed and scripted.
    Json answerOf(const QString& path) { return run(session->api().get(path)); }

    void serve(const std::string& method, const std::string& path, const Json& answer)
    {
        for (auto* server : {primary.get(), fallback.get()})
            server->script(method, path, Reply::json(answer));
    }

    // The narrowest width, down from the label's own, at which the label's
    // text wraps inside `part` (a figure and its word); 0 when none does.
    static int widthThatSplits(const QLabel* label, const QString& part)
    {
        const QString text = label->text();
        const qsizetype at = text.indexOf(part);
        for (int width = label->contentsRect().width(); width >= 80 && at >= 0; width -= 4) {
            QTextLayout layout(text, label->font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            if (layout.lineForTextPosition(int(at)).lineNumber() != layout.lineForTextPosition(int(at + part.size() - 1)).lineNumber())
                return width;
        }
        return 0;
    }

    MemoryPrefs uiPrefs;
    LocaleController locale{uiPrefs};
    QStringList snacks;
    std::vector<QCoro::Task<QVariant>> pushed;

protected:
    void SetUp() override
    {
        PageTest::SetUp();
        engine = std::make_unique<engine::Engine>();
        locale.registerAsCurrent();
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) {
            snacks << text;
            QMetaObject::invokeMethod(snackBars, [host = snackBars] { host->hideCurrent(); }, Qt::QueuedConnection);
        });
        show(new QWidget);
    }

    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        EXPECT_TRUE(drainEvents());
        root.reset();
        EXPECT_TRUE(waitForIdle());
        pushed.clear();
        PageTest::TearDown();
        engine.reset();
    }

    std::unique_ptr<engine::Engine> engine;
};

} // namespace orvanta::test
