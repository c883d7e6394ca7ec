#include "framework/host/linux/bridge_wire.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace orv::host::linux_gtk {

GVariant* byte_string(std::string_view bytes)
{
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

std::string bytes_of(GVariant* value)
{
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(value, &size, 1));
    return std::string(data ? data : "", size);
}

GVariant* call_parameters(const CallFields& fields)
{
    GVariant* items[] = { g_variant_new_uint64(fields.document_nonce), byte_string(fields.key),
        byte_string(fields.origin), byte_string(fields.command), byte_string(fields.kind),
        byte_string(fields.inline_body) };
    return g_variant_new_tuple(items, std::size(items));
}

namespace {

std::string child_bytes(GVariant* parameters, std::size_t index)
{
    GVariant* child = g_variant_get_child_value(parameters, index);
    std::string bytes = bytes_of(child);
    g_variant_unref(child);
    return bytes;
}

} // namespace

std::optional<CallFields> read_call_parameters(GVariant* parameters)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(CALL_PARAMETERS)))
        return std::nullopt;
    CallFields fields;
    g_variant_get_child(parameters, 0, "t", &fields.document_nonce);
    fields.key = child_bytes(parameters, 1);
    fields.origin = child_bytes(parameters, 2);
    fields.command = child_bytes(parameters, 3);
    fields.kind = child_bytes(parameters, 4);
    fields.inline_body = child_bytes(parameters, 5);
    return fields;
}

GVariant* answer_parameters(std::uint8_t kind, GVariant* inline_text)
{
    GVariant* items[] = { g_variant_new_byte(kind), inline_text };
    return g_variant_new_tuple(items, std::size(items));
}

GVariant* push_parameters(std::uint64_t document_nonce, std::uint32_t callback, GVariant* inline_json)
{
    GVariant* items[] = { g_variant_new_uint64(document_nonce), g_variant_new_uint32(callback), inline_json };
    return g_variant_new_tuple(items, std::size(items));
}

int memory_file_with(const char* data, std::size_t size)
{
    int fd = memfd_create("bridge", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    std::size_t done = 0;
    while (done < size) {
        ssize_t written = write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(written);
    }
    // The receiver reads what was written, and nobody can change it since.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

bool read_into(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = pread(fd, data + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> read_whole_file(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < 0)
        return std::nullopt;
    // Not filled with zeros first: every byte is read over, and zeroing a
    // body of tens of MiB costs about as much as reading it.
    std::string out;
    bool read = false;
    out.resize_and_overwrite(static_cast<std::size_t>(info.st_size), [fd, &read](char* data, std::size_t size) {
        read = read_into(fd, data, size);
        return read ? size : 0;
    });
    if (!read)
        return std::nullopt;
    return out;
}

} // namespace orv::host::linux_gtk
