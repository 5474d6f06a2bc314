#pragma once

#include <functional>
#include <string>

#include "Zeltara/Views/RoundedPanel.hpp"

class QLabel;
class QPushButton;

namespace zeltara {

// The bar over the composer that shows a problem of the voice conversation, with a way to the
// sound settings when the microphone is the problem (when the system offers one) and a button
// that dismisses it. Main thread only.
class VoiceErrorBar final : public RoundedPanel {
    Q_OBJECT
public:
    // `openSoundSettings` none: the settings button is not offered.
    VoiceErrorBar(std::function<void()> dismiss, std::function<void()> openSoundSettings, QWidget* parent = nullptr);

    void setError(const std::string& text);
    QString text() const;
    bool offersSettings() const;

private:
    QLabel* text_;
    QPushButton* settings_;
    bool canOpenSettings_;
};

}  // namespace zeltara
