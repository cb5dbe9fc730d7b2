#include "language_file.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dendrix::LanguageFile;

namespace {

// Lines 85 on are all read, except the locale (115), which English leaves empty.
const int kLineCount = 165;
std::vector<int> ReadLines()
{
    // Numbers left out here, such as 23 and 29, are not required to hold text; add a number once
    // its line must be filled in both languages.
    std::vector<int> lines{7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25,
                           26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44, 45,
                           47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 63, 64, 65, 66, 67,
                           68, 69, 70, 71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83, 84};
    // Adds 85 to 164 without 115, which makes 79 numbers.
    for (int i = 85; i < kLineCount; ++i)
        if (i != 115) lines.push_back(i);
    return lines;
}

std::string Sample(const char* language)
{
    return std::string(DENDRIX_SOURCE_DIR "/resources/Lang/") + language + "/Lang.ini";
}

std::vector<std::string> HelpLines(const std::string& line21)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < line21.size(); ++i) {
        if (line21[i] == '\\' && i + 1 < line21.size() && (line21[i + 1] == 'n' || line21[i + 1] == 'N')) {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += line21[i];
        }
    }
    return lines;
}

}  // namespace

TEST(LanguageSamples, AreCompleteUtf8FilesThatKeepTheVersionKey)
{
    for (const char* language : {"English", "Deutsch"}) {
        const LanguageFile file = LanguageFile::Load(Sample(language));
        EXPECT_EQ(file.count(), kLineCount) << language;
        EXPECT_EQ(file.line(44), "Dendrix") << language;
        EXPECT_EQ(file.line(115), std::string(language) == "Deutsch" ? "de" : "")
            << language << ": the locale";
        EXPECT_EQ(file.line(45), "2.1") << language << ": the never-ask flag keeps its key";
        EXPECT_NE(file.line(26).find('&'), std::string::npos) << language;
        EXPECT_NE(file.line(27).find('&'), std::string::npos) << language;
        for (int i : ReadLines()) {
            const std::string& text = file.line(i);
            EXPECT_FALSE(text.empty()) << language << " line " << i;
            // fromUtf8 turns invalid bytes into replacement characters, so only valid UTF-8 comes
            // back byte for byte.
            const QByteArray bytes = QByteArray::fromStdString(text);
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes)
                << language << " line " << i << " is not UTF-8";
        }
    }
}

TEST(LanguageSamples, TheHelpTextKeepsThePageCodeUntranslated)
{
    const auto english = HelpLines(LanguageFile::Load(Sample("English")).line(21));
    const auto german = HelpLines(LanguageFile::Load(Sample("Deutsch")).line(21));
    // These sizes must hold before the loop indexes both vectors.
    ASSERT_EQ(english.size(), 26u);
    ASSERT_EQ(german.size(), english.size());
    for (size_t i = 8; i < 20; ++i) EXPECT_EQ(german[i], english[i]) << "help line " << i + 1;
    EXPECT_EQ(german.back(), english.back()) << "the web address";

    // The English sample is the template of translations: it holds the built-in help text.
    QFile builtIn(QStringLiteral(DENDRIX_SOURCE_DIR "/src/ui/texts/help_panel.txt"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly))
        << "the built-in help text is missing: " << builtIn.fileName().toStdString();
    std::string expected;
    // Newlines go between the lines only, so a newline at the end of the built-in file would fail
    // the comparison.
    for (size_t i = 0; i < english.size(); ++i) expected += english[i] + (i + 1 < english.size() ? "\n" : "");
    EXPECT_EQ(builtIn.readAll().toStdString(), expected);
}
