#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include <string>
#include <vector>

#include "Zeltara/Ask/AnswerTextView.hpp"

namespace zeltara {
namespace {

// Every character of a document with what it is drawn with: the text alone hides a lost
// format or a block that did not get the answer's line spacing.
std::vector<std::string> drawn(const QTextDocument& doc) {
    std::vector<std::string> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out.push_back("block " + std::to_string(block.blockFormat().lineHeight()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const std::string style = std::to_string(f.fontWeight()) + (f.fontItalic() ? " italic" : "") +
                                      (f.fontFixedPitch() ? " code" : "") + " " +
                                      f.foreground().color().name().toStdString() + " " +
                                      f.anchorHref().toStdString();
            for (const QChar c : fragment.text()) out.push_back(QString(c).toStdString() + " " + style);
        }
    }
    return out;
}

// A streamed answer shown delta by delta ends as the same document as the whole answer shown
// at once, whether a delta only adds text or changes what earlier text means.
TEST(AnswerTextView, StreamedAnswerDrawsLikeTheWholeAnswer) {
    const std::vector<std::vector<std::string>> streams = {
        {"Your ", "Your LDL ", "Your LDL was 3.26 mmol/L."},
        {"Your **LD", "Your **LDL** was", "Your **LDL** was *lower*", "Your **LDL** was *lower* since."},
        {"First line", "First line\nSecond", "First line\nSecond line\n", "First line\nSecond line\n\nThird"},
        {"See the [lab", "See the [lab report](zelt://doc/00aa11bb22cc33dd?page=2)",
         "See the [lab report](zelt://doc/00aa11bb22cc33dd?page=2) and `code`", "Shorter now"},
        {"`co", "`code` then", "`code` then\n**bold**"},
    };
    for (const auto& stream : streams) {
        AnswerTextView streamed([](const std::string&) {});
        for (const std::string& text : stream) streamed.setRuns(ask::answerRuns(text), SystemColor::text);
        AnswerTextView whole([](const std::string&) {});
        whole.setRuns(ask::answerRuns(stream.back()), SystemColor::text);
        EXPECT_EQ(streamed.plainText(), whole.plainText()) << stream.back();
        EXPECT_EQ(drawn(*streamed.document()), drawn(*whole.document())) << stream.back();
    }

    // An answer that turns into an error takes the error's colour throughout.
    AnswerTextView recoloured([](const std::string&) {});
    recoloured.setRuns(ask::answerRuns("Part of"), SystemColor::text);
    recoloured.setRuns(ask::answerRuns("Part of the answer"), SystemColor::red);
    AnswerTextView error([](const std::string&) {});
    error.setRuns(ask::answerRuns("Part of the answer"), SystemColor::red);
    EXPECT_EQ(drawn(*recoloured.document()), drawn(*error.document()));
}

}  // namespace
}  // namespace zeltara
