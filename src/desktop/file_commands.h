#pragma once

// Reading local files for the web UI: as text, or as Base64 for an image or an upload.

#include <cstdint>
#include <string>

#include "desktop/desktop_services.h"
#include "platform/command_call.h"

namespace velmora {

inline constexpr std::uint64_t text_file_limit = 524'288; // 512 KiB
inline constexpr std::uint64_t image_file_limit = 12'582'912; // 12 MiB
inline constexpr std::uint64_t upload_file_limit = 157'286'400; // 150 MiB

inline constexpr char const* text_file_too_large = "El archivo es muy grande para leer como texto.";
inline constexpr char const* text_file_binary = "El archivo no es texto (es binario).";
inline constexpr char const* image_file_too_large = "La imagen es muy grande.";
inline constexpr char const* upload_file_too_large = "El archivo es muy grande para subir (máx 150 MB).";

// The command results as the JSON text of the reply. The Base64 forms are built straight into it as
// the file is read, so a 150 MiB upload costs its Base64 text and one read buffer. Any thread.
CommandResult read_text_file_result(std::string const& path);
CommandResult read_file_base64_result(std::string const& path, std::uint64_t limit, char const* too_large_text);

// Command bodies: called on the loop, they do the read on `run` and answer from there, so the
// windows stay responsive while a large file is read and encoded.
void desktop_read_text_file(std::string path, Reply reply, TaskRunner const& run);
void desktop_read_file_base64(std::string path, Reply reply, TaskRunner const& run);
void desktop_read_upload_base64(std::string path, Reply reply, TaskRunner const& run);

} // namespace velmora
