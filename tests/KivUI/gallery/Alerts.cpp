// Alerts as the windows raise them: a question with three answers, and one
// that names two thousand files, scrolling within half the screen with its
// button in view, drawn to the gallery at 1x and 2x.
#include "KivUI/services/KivQtPrompts.h"
#include "support/Gallery.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

QMessageBox* openBox(QWidget& window) {
    QApplication::processEvents();
    return window.findChild<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TEST(AlertGallery, AQuestionAndAnAlertNamingTwoThousandFiles) {
    QWidget window;
    window.resize(960, 700);
    window.show();
    KivQtPrompts prompts;
    prompts.beginSheet(
        &window,
        {QStringLiteral("Do you want to save the changes made to the document \u201CShow\u201D?"),
         QStringLiteral("Your changes will be lost if you don't save them."),
         {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}},
        nullptr);
    QMessageBox* question = openBox(window);
    ASSERT_NE(question, nullptr);
    saveToGallery(*question, QStringLiteral("alert-question"));
    question->done(0);
    delete question;

    QStringList names;
    for (int i = 16; i < 2000; ++i) {
        names << QStringLiteral("tone%1.wav").arg(i, 4, 10, QLatin1Char('0'));
    }
    prompts.beginSheet(&window,
                       {QStringLiteral("1984 files could not be imported."),
                        QStringLiteral("The grid has no empty slot left. Not added: %1")
                            .arg(names.join(QStringLiteral(", "))),
                        {QStringLiteral("OK")}},
                       nullptr);
    QMessageBox* many = openBox(window);
    ASSERT_NE(many, nullptr);
    EXPECT_LE(many->height(), window.screen()->availableGeometry().height());
    saveToGallery(*many, QStringLiteral("alert-many-files"));
    many->done(0);
}
