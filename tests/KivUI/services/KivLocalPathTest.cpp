#include "KivUI/services/KivLocalPath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A file or folder of these bytes; Qt shows its name with U+FFFD.
std::string make(const std::string& path, bool folder = false) {
    if (folder) {
        std::filesystem::create_directory(path);
    } else {
        std::ofstream(path) << "x";
    }
    return path;
}

QString asQtShowsIt(const std::string& bytes) {
    return QFile::decodeName(bytes.c_str());
}

} // namespace

TEST(KivLocalPath, ANameThatIsNotUtf8IsFoundAgainByItsBytesPartByPart) {
    QTemporaryDir root;
    const std::string base = QFile::encodeName(root.path()).toStdString();
    // A Latin-1 folder holding a Latin-1 file.
    const std::string folder = make(base + "/Sh\xF6w.pondra", true);
    const std::string file = make(folder + "/Caf\xE9.wav");
    ASSERT_TRUE(asQtShowsIt(file).contains(QChar::ReplacementCharacter));
    EXPECT_NE(QFile::encodeName(asQtShowsIt(file)).toStdString(), file) << "Qt keeps the bytes";

    EXPECT_EQ(KivLocalPath::bytesOf(asQtShowsIt(file)), file);
    EXPECT_EQ(KivLocalPath::bytesOf(asQtShowsIt(folder)), folder);
    // A UTF-8 name is as Qt spells it.
    const std::string utf8 = make(base + "/\xC3\x89t\xC3\xA9.wav");
    EXPECT_EQ(KivLocalPath::bytesOf(asQtShowsIt(utf8)), utf8);
}

TEST(KivLocalPath, TwoNamesThatQtShowsAlikeAreNotGuessedBetween) {
    QTemporaryDir root;
    const std::string base = QFile::encodeName(root.path()).toStdString();
    const std::string one = make(base + "/a\xE9.wav");
    make(base + "/a\xE8.wav");
    ASSERT_EQ(asQtShowsIt(one), asQtShowsIt(base + "/a\xE8.wav"));
    const std::string spelt = KivLocalPath::bytesOf(asQtShowsIt(one));
    EXPECT_NE(spelt, one);
    EXPECT_NE(spelt, base + "/a\xE8.wav");
    // A name no entry decodes to stays as Qt spells it.
    EXPECT_EQ(KivLocalPath::bytesOf(asQtShowsIt(base + "/gone\xE9.wav")),
              QFile::encodeName(asQtShowsIt(base + "/gone\xE9.wav")).toStdString());
}
