#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvanta {

// The small heading that opens a numbered section of a form ("۱) کلیدواژه"),
// with an optional line of explanation under it. The caller passes both texts
// in the current language.
class FormSectionTitle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormSectionTitle)

public:
    static constexpr int spaceAbove = 16;
    static constexpr int spaceBelow = 8;
    static constexpr int subtitleGap = 2;
    static constexpr int subtitleLineHeightPercent = 135;

    // An empty subtitle still takes its gap and an (empty) line; none takes nothing.
    explicit FormSectionTitle(const QString& title, std::optional<QString> subtitle = std::nullopt,
                              QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // Null without a subtitle.
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
};

} // namespace orvanta
