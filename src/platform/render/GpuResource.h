#pragma once
// The GPU-side copy of a texture or mesh. The resource owns it (so it goes when the resource
// goes) but only the renderer that made it knows what is inside; the null renderer never makes
// one.
#include <memory>

namespace sky {

class GpuResource {
public:
    virtual ~GpuResource() = default;
};

/// A slot for a resource's GPU copy. Copying a resource never copies its GPU copy.
class GpuSlot {
public:
    GpuSlot() = default;
    GpuSlot(const GpuSlot&) {}
    GpuSlot& operator=(const GpuSlot&) { return *this; }
    GpuSlot(GpuSlot&&) noexcept {}
    GpuSlot& operator=(GpuSlot&&) noexcept { return *this; }

    GpuResource* get() const { return resource_.get(); }
    void reset(std::unique_ptr<GpuResource> r) const { resource_ = std::move(r); }

private:
    mutable std::unique_ptr<GpuResource> resource_;
};

}  // namespace sky
