/*
 * Checks the replies of the desktop file reads: JSON text on success, a plain message on failure.
 * Sample files are built once for the suite and shared through s_folder; run() picks the reader
 * for a kind, and the tests compare the ok flag and the text that come back. The last test calls
 * the command bodies instead, with a runner that stores its tasks, to show when the reading
 * happens.
 */
#include "desktop/file_commands.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base64.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

enum class Read { text, image, upload };

// Image and upload reads go through one base64 reader and differ in the byte limit and the message
// for a larger file, so a kind stands for that pair.
CommandResult run(Read kind, std::string const& path)
{
    switch (kind) {
    case Read::text:
        return read_text_file_result(path);
    case Read::image:
        return read_file_base64_result(path, image_file_limit, image_file_too_large);
    case Read::upload:
        return read_file_base64_result(path, upload_file_limit, upload_file_too_large);
    }
    return CommandResult::failure("unreachable");
}

// A folder of small files made for each run; the large ones are sparse, so they cost no disk.
class FileCommandsTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The process id keeps parallel runs apart, and the first
    // remove_all clears leftovers of an earlier run with the same id, on which create_symlink
    // would fail.
    static void SetUpTestSuite()
    {
        s_folder = fs::temp_directory_path() / ("velmora-file-commands-" + std::to_string(::getpid()));
        fs::remove_all(s_folder);
        fs::create_directories(s_folder / "carpeta");
        write("vacio.txt", "");
        write("tres.bin", "abc");
        write("cuatro.bin", "abcd");
        // The byte order mark and the CRLF must come back untouched; the expected reply is built
        // from the same expression.
        write("texto.txt",
            "\xEF\xBB\xBF"
            "adiós\r\nlínea\0fin"
                + std::string(1, '\0'));
        // The length 16 is given because the bytes contain zeros, where a C string would end. 0x89
        // cannot start a UTF-8 character, so a text read must refuse the file.
        write("imagen.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        // 0xC3 opens a two-byte character, and the file ends before its second byte.
        write("mitad.txt", "hola \xC3");
        write("sustituto.txt", "\xED\xA0\x80"); // an encoded UTF-16 surrogate is not UTF-8
        sized("texto-limite.txt", text_file_limit, 'a');
        sized("texto-limite-mas-uno.txt", text_file_limit + 1, 'a');
        sparse("imagen-limite.bin", image_file_limit);
        sparse("imagen-limite-mas-uno.bin", image_file_limit + 1);
        sparse("subida-limite.bin", upload_file_limit);
        sparse("subida-limite-mas-uno.bin", upload_file_limit + 1);
        // A link may be made before its target exists, so these two can point at each other;
        // opening either fails with ELOOP.
        fs::create_symlink(s_folder / "bucle-b", s_folder / "bucle-a");
        fs::create_symlink(s_folder / "bucle-a", s_folder / "bucle-b");
        fs::create_symlink(s_folder / "tres.bin", s_folder / "enlace.bin");
        ::mkfifo((s_folder / "tuberia").c_str(), 0600);
        write("sin-permiso.txt", "secreto");
        // Deleting needs rights on the folder, not on the file, so TearDownTestSuite can still
        // remove this one.
        fs::permissions(s_folder / "sin-permiso.txt", fs::perms::none);
    }

    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    static std::string path(char const* name) { return (s_folder / name).string(); }

    static void write(char const* name, std::string const& bytes)
    {
        std::ofstream(s_folder / name, std::ios::binary) << bytes;
    }
    static void sized(char const* name, std::uint64_t size, char fill) { write(name, std::string(size, fill)); }
    static void sparse(char const* name, std::uint64_t size)
    {
        // resize_file works on an existing file, so an empty one is made first.
        std::ofstream(s_folder / name, std::ios::binary).close();
        fs::resize_file(s_folder / name, size);
    }

    static inline fs::path s_folder;
};

struct Case {
    Read kind;
    char const* file;
    bool ok;
    std::string expected; // the reply's JSON text, or the failure text
};

std::string quoted(std::string const& text) { return "\"" + text + "\""; }

TEST_F(FileCommandsTest, RepliesAsTheCommandsSay)
{
    std::string const no_such_file = "No such file or directory (os error 2)";
    std::string const not_regular = "El archivo no es un archivo normal (es un dispositivo, una tubería o un socket).";
    // In the base64 rows "abc" fills one group of three bytes, YWJj, while "abcd" leaves one byte
    // over, which becomes ZA and two padding signs.
    Case const cases[] = {
        { Read::text, "texto.txt", true,
            write_json(Json("\xEF\xBB\xBF"
                            "adiós\r\nlínea\0fin"
                + std::string(1, '\0'))) },
        { Read::text, "vacio.txt", true, quoted("") },
        { Read::text, "texto-limite.txt", true, quoted(std::string(text_file_limit, 'a')) },
        { Read::text, "texto-limite-mas-uno.txt", false, text_file_too_large },
        { Read::text, "imagen.png", false, text_file_binary },
        { Read::text, "mitad.txt", false, text_file_binary },
        { Read::text, "sustituto.txt", false, text_file_binary },
        { Read::text, "carpeta", false, "Is a directory (os error 21)" },
        { Read::text, "no-existe.txt", false, no_such_file },
        { Read::text, "bucle-a", false, "Too many levels of symbolic links (os error 40)" },
        { Read::text, "tuberia", false, not_regular },
        { Read::image, "tres.bin", true, quoted("YWJj") },
        { Read::image, "enlace.bin", true, quoted("YWJj") },
        { Read::image, "cuatro.bin", true, quoted("YWJjZA==") },
        { Read::image, "vacio.txt", true, quoted("") },
        { Read::image, "imagen-limite-mas-uno.bin", false, image_file_too_large },
        { Read::image, "carpeta", false, "Is a directory (os error 21)" },
        { Read::upload, "subida-limite-mas-uno.bin", false, upload_file_too_large },
        { Read::upload, "no-existe.txt", false, no_such_file },
        { Read::upload, "tuberia", false, not_regular },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        CommandResult const result = run(c.kind, path(c.file));
        EXPECT_EQ(result.ok, c.ok);
        // EXPECT_EQ would print both texts in full, and some are as long as the text limit; this
        // prints at most 200 bytes.
        EXPECT_TRUE(result.text == c.expected) << result.text.substr(0, 200);
    }
}

TEST_F(FileCommandsTest, FilesOfExactlyTheLimitAreAccepted)
{
    struct Limit {
        Read kind;
        char const* file;
        std::uint64_t size;
    };
    for (Limit const limit : { Limit { Read::image, "imagen-limite.bin", image_file_limit },
             Limit { Read::upload, "subida-limite.bin", upload_file_limit } }) {
        SCOPED_TRACE(limit.file);
        CommandResult const result = run(limit.kind, path(limit.file));
        ASSERT_TRUE(result.ok) << result.text;
        // Zero bytes throughout: only "A"s between the quotes, and no padding (both are multiples of 3).
        EXPECT_EQ(result.text.size(), base64_length(limit.size) + 2);
        // The search starts after the opening quote and must first stop at the closing one. Three
        // zero bytes would give "AAAA" in quotes: size 6, stop at index 5.
        EXPECT_EQ(result.text.find_first_not_of('A', 1), result.text.size() - 1);
    }
}

TEST_F(FileCommandsTest, AFileWithoutReadPermissionGivesTheSystemsText)
{
    // Root reads any file, so the read runs in a child that gives up root first.
    auto const read_as_nobody = [](std::string const& file) -> std::string {
        int channel[2];
        if (::pipe(channel) != 0)
            return "pipe failed";
        pid_t const child = ::fork();
        // The child leaves through _exit, so it never returns into the test runner or removes the
        // shared folder.
        if (child == 0) {
            ::close(channel[0]);
            // This text stays if setuid fails, so the test fails visibly instead of reading as
            // root.
            std::string answer = "could not drop root";
            if (::geteuid() != 0 || ::setuid(65534) == 0)
                answer = read_text_file_result(file).text;
            (void)!::write(channel[1], answer.data(), answer.size());
            ::_exit(0);
        }
        ::close(channel[1]);
        // The loop ends at end of file, which comes once no write end is open; that is why the
        // parent closes its own copy before reading.
        std::string answer;
        char buffer[256];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, std::size_t(n));
        ::close(channel[0]);
        ::waitpid(child, nullptr, 0);
        return answer;
    };
    EXPECT_EQ(read_as_nobody(path("sin-permiso.txt")), "Permission denied (os error 13)");
}

TEST_F(FileCommandsTest, DeviceFilesAreRefusedInsteadOfReadForEver)
{
    // Devices report a size of 0, so a check of the size alone would let both through, and
    // /dev/zero has no end.
    for (char const* device : { "/dev/zero", "/dev/null" }) {
        SCOPED_TRACE(device);
        CommandResult const result = run(Read::upload, device);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, "El archivo no es un archivo normal (es un dispositivo, una tubería o un socket).");
    }
}

TEST_F(FileCommandsTest, CommandBodiesAnswerTheirReplyFromTheRunner)
{
    std::vector<std::function<void()>> queued;
    TaskRunner const later = [&queued](std::function<void()> task) { queued.push_back(std::move(task)); };
    std::vector<CommandResult> answers;
    auto const sink = [&answers](CommandResult result) { answers.push_back(std::move(result)); };

    desktop_read_text_file(path("vacio.txt"), Reply(sink), later);
    desktop_read_file_base64(path("tres.bin"), Reply(sink), later);
    desktop_read_upload_base64(path("no-existe.txt"), Reply(sink), later);
    EXPECT_TRUE(answers.empty()) << "nothing is read on the calling thread";
    // Running the tasks in the order they were queued makes answers[0] to answers[2] match the
    // three calls above.
    for (auto& task : queued)
        task();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].text, "\"\"");
    EXPECT_EQ(answers[1].text, "\"YWJj\"");
    EXPECT_FALSE(answers[2].ok);
}

} // namespace
} // namespace velmora
