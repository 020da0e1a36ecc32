/*
 * Tests for image previews: base64 encoding checked against known vectors, picking a MIME type
 * from a path, and read_image_base64_command, which joins the two into a data URL or answers an
 * error string. Each test runs a table of cases through one function and compares exact strings,
 * so any change to an error's wording or to the extension table must be made here too.
 */
#include "cleanup/image_preview.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cleanup/base64.hpp"
#include "cleanup/image_mime.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

using test::TempDir;

// The last case holds a NUL byte, so it is built with an explicit length of 5; built from the bare
// literal it would stop at the NUL and encode only the two bytes before it.
TEST(Base64, Rfc4648TestVectors) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},
        {std::string("\xff\xfe\x00\x3e\x3f", 5), "//4APj8="},
    };
    for (const auto& c : cases) EXPECT_EQ(base64_encode(c.in), c.out) << c.in;
}

// Only the text after the last dot of the final name counts, compared without regard to case. A
// name that is only an extension (".png"), a trailing dot, a dot in a parent folder, a non-ASCII
// byte or a double extension such as x.png.txt all fall back to application/octet-stream.
TEST(ImageMime, ChosenByTheLastExtensionInLowerCase) {
    struct Case {
        const char* path;
        const char* mime;
    } cases[] = {
        {"/p/IMG_1.JPG", "image/jpeg"},
        {"/p/a.jpeg", "image/jpeg"},
        {"/p/a.Png", "image/png"},
        {"/p/a.gif", "image/gif"},
        {"/p/a.webp", "image/webp"},
        {"/p/a.bmp", "image/bmp"},
        {"/p/a.tif", "image/tiff"},
        {"/p/a.TIFF", "image/tiff"},
        {"/p/a.heic", "image/heic"},
        {"/p/picture.heif", "image/heic"},
        {"/p/archive.tar.gz", "application/octet-stream"},
        {"/p/noext", "application/octet-stream"},
        {"/p/.png", "application/octet-stream"},
        {"/p/a.", "application/octet-stream"},
        {"/p.png/readme", "application/octet-stream"},
        {"/p/a.jp\xff", "application/octet-stream"},
        {"/p/x.png.txt", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(mime_for_path(c.path), c.mime) << c.path;
}

TEST(ReadImageBase64, AnswersADataUrl) {
    TempDir tmp;
    test::write_text(tmp / "IMG_1.JPG", "abc");
    test::write_text(tmp / "empty.png", "");
    // The answer is "data:", the MIME type, ";base64," and the encoded bytes: "abc" gives "YWJj".
    // An empty file gives an empty payload, not an error.
    EXPECT_EQ(read_image_base64_command((tmp / "IMG_1.JPG").string()).value(), "data:image/jpeg;base64,YWJj");
    EXPECT_EQ(read_image_base64_command((tmp / "empty.png").string()).value(), "data:image/png;base64,");
}

TEST(ReadImageBase64, Errors) {
    TempDir tmp;
    const auto missing = (tmp / "gone.png").string();
    EXPECT_EQ(read_image_base64_command(missing).error(), "File does not exist: " + missing);
    // Read errors carry the system's message and errno in the form "(os error N)"; reading a
    // directory gives EISDIR, 21.
    EXPECT_EQ(read_image_base64_command(tmp.path().string()).error(),
              "Failed to read file: Is a directory (os error 21)");
    // A pipe would never end; it is refused instead of read.
    ASSERT_EQ(::mkfifo((tmp / "pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(read_image_base64_command((tmp / "pipe.png").string()).error(),
              "Failed to read file: Invalid argument (os error 22)");
}

// Files whose reading would hold memory without end are refused before any
// byte is read: one past the size cap (sparse, so making it costs nothing),
// and the kernel's made-up files, whose size says nothing of their length
// (/proc/self/pagemap reads on for hundreds of gigabytes).
TEST(ReadImageBase64, RefusesFilesAPreviewCannotHold) {
    TempDir tmp;
    const auto huge = tmp / "huge.png";
    test::write_text(huge, "");
    // Sparse file one byte past kMaxPreviewBytes; the expected message names 64 MiB, so it must
    // change along with that constant.
    std::filesystem::resize_file(huge, kMaxPreviewBytes + 1);
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {huge.string(), "Failed to read file: too large to preview (more than 64 MiB)"},
        {"/proc/self/status", "Failed to read file: not a file stored on a disk"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_image_base64_command(c.path).error(), c.error) << c.path;
}

}  // namespace
}  // namespace pelmora::cleanup
