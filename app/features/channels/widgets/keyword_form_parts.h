#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class AppIconView;
} // namespace orvanta

namespace orvanta::channels {

namespace keyword_text {
// The Persian text on Persian screens, else the English one.
QString pick(const QString& fa, const QString& en);
} // namespace keyword_text

// A switch with its title and a muted line under it.
struct KeywordSwitchRow
{
    QWidget* widget = nullptr;
    QCheckBox* check = nullptr;
    QLabel* line = nullptr;
};
KeywordSwitchRow keywordSwitchRow(const QString& title, const QString& line, const QString& objectName, QWidget* parent);

// "12/300" under a limited field, in the screen's digits.
QString lengthCounter(qsizetype used, qsizetype limit);

// A section that opens and closes under its header: a title, a muted
// subtitle, and a body shown only while expanded. Opened by hand, it scrolls
// what it shows into view.
class ExpansionSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpansionSection)

public:
    ExpansionSection(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_bodyLayout; }
    QToolButton* header() const { return m_header; }
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

signals:
    void expandedChanged(bool expanded);

private:
    void reveal();

    QToolButton* m_header;
    QLabel* m_title = nullptr;
    AppIconView* m_more = nullptr;
    AppIconView* m_less = nullptr;
    QLabel* m_subtitle;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_expanded = false;
};

} // namespace orvanta::channels
