#include "framework/host/linux/bridge_wire.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    GVariant* items[std::tuple_size_v<CallFields>];
    for (std::size_t i = 0; i < fields.size(); ++i)
        items[i] = byte_string(fields[i]);
    return g_variant_new_tuple(items, fields.size());
}

std::optional<CallFields> read_call_parameters(GVariant* parameters)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(CALL_PARAMETERS)))
        return std::nullopt;
    CallFields fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        GVariant* child = g_variant_get_child_value(parameters, i);
        fields[i] = bytes_of(child);
        g_variant_unref(child);
    }
    return fields;
}

int memory_file_with(const char* data, std::size_t size)
{
    int fd = memfd_create("orvinel-bridge", MFD_CLOEXEC | MFD_ALLOW_SEALING);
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
    std::string out(static_cast<std::size_t>(info.st_size), '\0');
    if (!read_into(fd, out.data(), out.size()))
        return std::nullopt;
    return out;
}

} // namespace orv::host::linux_gtk
