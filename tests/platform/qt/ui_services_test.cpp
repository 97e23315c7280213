// The Linux message boxes, answered by clicking their real buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/qt/dialog_font.h"
#include "platform/qt/native_control.h"
#include "platform/qt/ui_services_qt.h"

namespace sorvane::testing {
namespace {

// What one message box showed. The timer in AnswerNextBox fills it while the box is up, so it is
// complete once the call that opened the box returns. Buttons are appended, so each box needs a
// fresh one.
struct TShownBox {
    std::string Caption;
    std::string Text;
    std::vector<std::string> Buttons;
    bool InDialogFont = false;
};

// When the box is up, notes what it shows and clicks the button with the
// text Answer.
void AnswerNextBox(TShownBox& Shown, const std::string& Answer) {
    // The opening call blocks in the box's own event loop, and a zero timer set beforehand fires
    // inside that loop, so this must be called before the box is opened. Answer is copied because
    // the lambda runs after this function has returned, while Shown is held by reference and must
    // outlive the box.
    QTimer::singleShot(0, [&Shown, Answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        Shown.Caption = ToUtf8(box->windowTitle());
        Shown.Text = ToUtf8(box->text());
        Shown.InDialogFont = box->font() == DialogFont();
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            Shown.Buttons.push_back(ToUtf8(b->text()));
            if (ToUtf8(b->text()) == Answer) answer = b;
        }
        ASSERT_NE(nullptr, answer);
        QTest::mouseClick(answer, Qt::LeftButton);
    });
}

struct TQuestionCase {
    const char* Proves;
    const char* Click;
    bool Yes;
};

class Questions : public ::testing::TestWithParam<TQuestionCase> {};

TEST_P(Questions, HaveTheJapaneseButtonsAndOnlyYesGoesAhead) {
    TQtUiServices ui;
    TShownBox shown;
    AnswerNextBox(shown, GetParam().Click);
    EXPECT_EQ(GetParam().Yes, ui.AskYesNo("\"歌 1\" を削除しますか？"));
    EXPECT_EQ("確認", shown.Caption);
    EXPECT_EQ("\"歌 1\" を削除しますか？", shown.Text);
    // The order of the buttons is up to the platform's style, so they are sorted before the
    // comparison; in UTF-8 byte order いいえ comes before はい.
    std::sort(shown.Buttons.begin(), shown.Buttons.end());
    EXPECT_EQ((std::vector<std::string>{"いいえ", "はい"}), shown.Buttons);
    EXPECT_TRUE(shown.InDialogFont);
}

INSTANTIATE_TEST_SUITE_P(Cases, Questions,
                         ::testing::Values(TQuestionCase{"Yes", "はい", true}, TQuestionCase{"No", "いいえ", false}),
                         [](const auto& row) { return std::string(row.param.Proves); });

TEST(UiServicesTest, WarningsAndErrorsHaveOneOkButton) {
    TQtUiServices ui;
    TShownBox warned;
    AnswerNextBox(warned, "OK");
    ui.Warn("プリセット名を入力してください。");
    EXPECT_EQ("警告", warned.Caption);
    EXPECT_EQ("プリセット名を入力してください。", warned.Text);
    EXPECT_EQ((std::vector<std::string>{"OK"}), warned.Buttons);

    TShownBox failed;
    AnswerNextBox(failed, "OK");
    ui.ShowError("書き込めません");
    EXPECT_EQ("エラー", failed.Caption);
    EXPECT_EQ((std::vector<std::string>{"OK"}), failed.Buttons);
}

TEST(UiServicesTest, EscapeAnswersAQuestionWithNo) {
    TQtUiServices ui;
    // A key press and no button click: QMessageBox closes on Escape only when it can tell which
    // button stands for it, and that answer has to count as a no.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(ui.AskYesNo("\"x\" を上書しますか？"));
}

}  // namespace
}  // namespace sorvane::testing
