// Names, extensions and type labels of listed files.
#include <gtest/gtest.h>

#include "large_files/file_name.hpp"
#include "large_files/file_type.hpp"

namespace pelmora::large_files {
namespace {

// The name is the last component, with bytes that are not UTF-8 replaced by U+FFFD. The extension
// is the lowercase text after the last dot, so `backup.tar.gz` gives `gz`. A name whose only dot
// leads, or one that ends in a dot, has none. `/` has no last component and reads `Unknown`.
TEST(FileName, LastComponentAndExtension) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/home/u/Movie.MOV", "Movie.MOV", "mov"},
        {"/home/u/notes.txt", "notes.txt", "txt"},
        {"/home/u/README", "README", ""},
        {"/home/u/.bashrc", ".bashrc", ""},
        {"/home/u/.config.json", ".config.json", "json"},
        {"/home/u/backup.tar.gz", "backup.tar.gz", "gz"},
        {"/home/u/trailing.", "trailing.", ""},
        {"/home/u/dir.d/file", "file", ""},
        {"/home/u/\xC3\x89T\xC3\x89.\xC3\x89PS", "\xC3\x89T\xC3\x89.\xC3\x89PS", "\xC3\xA9ps"},
        {"/home/u/bad\xFF.txt", "bad\xEF\xBF\xBD.txt", "txt"},
        {"/home/u/file.\xFF", "file.\xEF\xBF\xBD", ""},  // an extension that is not UTF-8 counts as none
        {"/", "Unknown", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_name(c.path), c.name) << c.path;
        EXPECT_EQ(lower_extension(c.path), c.ext) << c.path;
    }
}

// Known extensions map to a label regardless of case. Others give their own text in upper case, so
// `txt` becomes `TXT`, and no extension gives an empty label.
TEST(FileType, LabelsByExtensionTable) {
    struct Case {
        const char* path;
        const char* label;
    } cases[] = {
        {"a/clip.MOV", "Video"},      {"a/notes.txt", "TXT"},        {"a/Makefile", ""},
        {"a/x.7z", "Archive"},        {"a/x.bz2", "Archive"},        {"a/x.sqlite", "Database"},
        {"a/x.webm", "Video"},        {"a/x.HEIC", "Image"},         {"a/x.flac", "Audio"},
        {"a/x.pdf", "PDF"},           {"a/x.docx", "Word Document"}, {"a/x.xls", "Spreadsheet"},
        {"a/x.pptx", "Presentation"}, {"a/x.dmg", "Disk Image"},     {"a/x.pkg", "Installer"},
        {"a/x.app", "Application"},   {"a/x.iso", "ISO Image"},      {"a/x.vmdk", "Virtual Machine"},
        {"a/x.Tar", "Archive"},       {"a/x.\xC3\xA9ps", "\xC3\x89PS"},
    };
    for (const Case& c : cases) EXPECT_EQ(file_type(c.path, false), c.label) << c.path;
    // With the folder flag set, the label is Folder even though `.png` would otherwise give Image.
    EXPECT_EQ(file_type("a/photos.png", true), "Folder");
}

}  // namespace
}  // namespace pelmora::large_files
