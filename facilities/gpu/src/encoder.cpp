// Command encoders and render passes record small closures; Queue::submit replays them in order.
#include <fmt/format.h>

#include "core.hpp"

namespace gpu {

namespace {

// Maps a CompareFunction to the matching GL depth function; a value outside the listed enumerators
// falls through the switch to GL_ALWAYS.
GLenum gl_compare(CompareFunction c) {
  switch (c) {
    case CompareFunction::Never: return GL_NEVER;
    case CompareFunction::Less: return GL_LESS;
    case CompareFunction::Equal: return GL_EQUAL;
    case CompareFunction::LessEqual: return GL_LEQUAL;
    case CompareFunction::Greater: return GL_GREATER;
    case CompareFunction::NotEqual: return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual: return GL_GEQUAL;
    case CompareFunction::Always: return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

}  // namespace

// What a pass needs while it is replayed.
struct CommandEncoder::PassState {
  std::shared_ptr<detail::DeviceCore> device;
  std::shared_ptr<detail::PipelineCore> pipeline;
  std::uint32_t target_height = 0;
  bool window = false;  // drawing to a window's default framebuffer: y runs upwards there
  // Index element type and the byte offset of the first index in the index buffer;
  // set_index_buffer replaces both, and draw_indexed reads them.
  GLenum index_type = GL_UNSIGNED_SHORT;
  std::uint64_t index_offset = 0;
  // Buffers belong to the pass, not to the pipeline: they are bound to whichever pipeline is set,
  // before or after them.
  std::vector<std::pair<std::shared_ptr<detail::BufferCore>, std::uint64_t>> vertex_buffers;
  // Held here so that bind_buffers can attach it to each pipeline's vertex array in turn,
  // whichever of the pipeline or the buffer is set first.
  std::shared_ptr<detail::BufferCore> index_buffer;
  bool open = false;
  // Known when recording: the attachments' sample count and the resolves to run at the end.
  std::uint32_t samples = 1;
  std::vector<std::pair<std::shared_ptr<detail::TextureCore>, std::shared_ptr<detail::TextureCore>>> resolves;

  // The pass's buffers onto the current pipeline's vertex array.
  void bind_buffers() const {
    // A null pipeline or one without a vertex array has nowhere to bind; the buffers stay stored
    // and are bound when a usable pipeline is set.
    if (!pipeline || !pipeline->vao) return;
    // Only slots the pipeline declares a stride for are bound, each with that pipeline's stride; a
    // slot set beyond them is kept but ignored until a pipeline with more slots arrives.
    for (std::size_t slot = 0; slot < vertex_buffers.size() && slot < pipeline->strides.size(); ++slot) {
      const auto& [b, offset] = vertex_buffers[slot];
      if (!b) continue;
      glVertexArrayVertexBuffer(pipeline->vao, static_cast<GLuint>(slot), b->name, static_cast<GLintptr>(offset),
                                static_cast<GLsizei>(pipeline->strides[slot]));
    }
    // A null index buffer leaves the vertex array's element buffer as it was.
    if (index_buffer) glVertexArrayElementBuffer(pipeline->vao, index_buffer->name);
  }

  // Turns a top-down rectangle origin into GL's bottom-up one for the window framebuffer. For
  // example, with target_height 600, y 10 and h 100, the result is 600 - 110 = 490; offscreen
  // targets keep y.
  GLint flip_y(std::uint32_t y, std::uint32_t h) const {
    return window ? static_cast<GLint>(target_height) - static_cast<GLint>(y + h) : static_cast<GLint>(y);
  }
};

// Validates the attachments at record time and records one closure that binds the target, resets
// state and clears. Later pass commands share the returned PassState and rely on this closure
// having run first during replay.
RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& desc) {
  auto st = std::make_shared<PassState>();
  st->device = device_;
  st->open = true;
  // pass_ is set before validation, so even a rejected pass hands later RenderPass calls a state
  // to record into, and end() or finish() can close it.
  pass_ = st;
  std::vector<RenderPassColorAttachment> atts = desc.color_attachments;
  // Only the first attachment's absence is checked here; with no usable first view, no begin
  // closure is recorded.
  if (atts.empty() || !atts[0].view) {
    device_->report({ErrorFilter::Validation, fmt::format("render pass '{}' has no colour attachment", desc.label)});
    return RenderPass(this);
  }
  // The first attachment fixes the pass's sample count; set_pipeline later compares each pipeline
  // against it.
  st->samples = atts[0].view.core()->desc.sample_count;
  for (const auto& a : atts) {
    const auto& t = a.view.core();
    // Window attachments are exempt from the usage check. A failed check is only reported:
    // recording continues with that attachment.
    if (!t->window && !(t->desc.usage & usage::kRenderAttachment))
      device_->report({ErrorFilter::Validation, fmt::format("render pass '{}': texture '{}' lacks RENDER_ATTACHMENT",
                                                            desc.label, t->desc.label)});
    if (t->desc.sample_count != st->samples)
      device_->report({ErrorFilter::Validation,
                       fmt::format("render pass '{}': attachments of different sample counts", desc.label)});
    // Attachments without a resolve target need no further checks.
    if (!a.resolve_target) continue;
    const auto& r = a.resolve_target.core();
    // A resolve needs a multisampled source, a single-sampled target of the same format and size,
    // and RENDER_ATTACHMENT usage on the target; any mismatch reports and skips only that resolve.
    if (t->desc.sample_count == 1 || r->desc.sample_count != 1 || r->desc.format != t->desc.format ||
        r->desc.size.width != t->desc.size.width || r->desc.size.height != t->desc.size.height ||
        !(r->desc.usage & usage::kRenderAttachment)) {
      device_->report({ErrorFilter::Validation, fmt::format("render pass '{}': '{}' cannot be resolved into '{}'",
                                                            desc.label, t->desc.label, r->desc.label)});
      continue;
    }
    // Collected resolves run in end(), after all draws of the pass.
    st->resolves.emplace_back(t, r);
  }
  // Plain captures: a copied optional of handles trips a false maybe-uninitialized in g++ 12.
  std::shared_ptr<detail::TextureCore> depth_tex;
  // These stay at their defaults, meaning no depth texture and no clear, when there is no depth
  // attachment or it fails validation.
  bool depth_clear = false;
  float depth_value = 1.0f;
  if (desc.depth_stencil_attachment) {
    const auto& dsa = *desc.depth_stencil_attachment;
    const auto& d = dsa.view.core();
    const auto& c = atts[0].view.core();
    std::string why;
    // The checks run in order and only the first failing reason is reported. A window's default
    // framebuffer cannot take a texture as its depth attachment.
    if (!d || !d->name)
      why = "an invalid depth view";
    else if (c->window)
      why = "a depth attachment beside a window's framebuffer";
    else if (d->desc.format != TextureFormat::Depth32Float || !(d->desc.usage & usage::kRenderAttachment))
      why = fmt::format("depth texture '{}' is not a Depth32Float render attachment", d->desc.label);
    else if (d->desc.size.width != c->desc.size.width || d->desc.size.height != c->desc.size.height)
      why = fmt::format("depth texture '{}' differs in size from the colour attachment", d->desc.label);
    // A rejected depth attachment does not stop the pass; it simply runs without depth.
    if (!why.empty()) {
      device_->report({ErrorFilter::Validation, fmt::format("render pass '{}': {}", desc.label, why)});
    } else {
      depth_tex = d;
      depth_clear = dsa.depth_load == LoadOp::Clear;
      depth_value = dsa.depth_clear_value;
    }
  }
  // The closure captures the attachment list by value, so it replays the views as they were at
  // record time.
  commands_.push_back([st, atts, depth_tex, depth_clear, depth_value] {
    auto& dev = *st->device;
    const auto& first = atts[0].view.core();
    // target_height and window are only known once this runs; set_viewport, set_scissor_rect and
    // end read them during replay.
    st->target_height = first->desc.size.height;
    st->window = first->window != nullptr;
    if (st->window) {
      dev.make_current(first->window->surface);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // The window shows row 0 at the bottom: the lower-left origin turns the picture upright.
      glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
      // A context first made current without a surface may default to the front buffer.
      glDrawBuffer(GL_BACK);
    } else {
      dev.make_current();
      // GL draw buffers are limited here to 8 colour attachments; attachments past the eighth are
      // not attached.
      GLenum bufs[8];
      GLsizei n = 0;
      for (std::size_t i = 0; i < atts.size() && i < 8; ++i) {
        glNamedFramebufferTexture(dev.framebuffer, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i),
                                  atts[i].view.core()->name, 0);
        bufs[n++] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
      }
      // Slots left over from an earlier pass with more attachments on the shared framebuffer are
      // detached.
      for (std::size_t i = atts.size(); i < 8; ++i)
        glNamedFramebufferTexture(dev.framebuffer, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), 0, 0);
      glNamedFramebufferDrawBuffers(dev.framebuffer, n, bufs);
      // Attaching 0 removes any depth texture a previous pass left on the shared framebuffer.
      glNamedFramebufferTexture(dev.framebuffer, GL_DEPTH_ATTACHMENT, depth_tex ? depth_tex->name : 0, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dev.framebuffer);
      // Offscreen textures keep the upper-left origin, so row 0 of the picture is row 0 of the
      // texture.
      glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    }
    const GLsizei w = static_cast<GLsizei>(first->desc.size.width), h = static_cast<GLsizei>(first->desc.size.height);
    // Scissoring is off so the clears cover the whole target. Viewport, depth range, depth test
    // and culling are reset, because GL state survives from whatever ran before.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glDepthRange(0, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The colour mask is opened per attachment because a masked channel would not be cleared.
    for (std::size_t i = 0; i < atts.size(); ++i) {
      glColorMaski(static_cast<GLuint>(i), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      if (atts[i].load == LoadOp::Clear) {
        const auto& c = atts[i].clear_value;
        const GLfloat v[4] = {static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g), static_cast<GLfloat>(c.b),
                              static_cast<GLfloat>(c.a)};
        // The default framebuffer has a single draw buffer, so a window clear always uses index 0.
        glClearBufferfv(GL_COLOR, st->window ? 0 : static_cast<GLint>(i), v);
      }
    }
    // Depth writes are enabled first, since glClear honours the depth mask and a prior pipeline
    // may have turned it off.
    if (depth_clear) {
      glDepthMask(GL_TRUE);
      glClearBufferfv(GL_DEPTH, 0, &depth_value);
    }
    // The scissor is re-enabled at full size, so set_scissor_rect only has to change the
    // rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
  });
  return RenderPass(this);
}

// Records a pipeline change. A sample count that differs from the pass's is reported at record
// time, and a null pipeline is let through to clear the current one.
void RenderPass::set_pipeline(const RenderPipeline& p) {
  auto st = enc_->pass_;
  if (p.core && p.core->sample_count != st->samples) {
    enc_->device_->report({ErrorFilter::Validation, fmt::format("pipeline '{}' of {} samples in a pass of {}",
                                                                p.core->label, p.core->sample_count, st->samples)});
    enc_->commands_.push_back([st] { st->pipeline.reset(); });  // later draws draw nothing
    return;
  }
  // The pipeline is stored even when it has no program, so draw and draw_indexed see it and skip.
  enc_->commands_.push_back([st, pc = p.core] {
    st->pipeline = pc;
    if (!pc || !pc->program) return;
    glUseProgram(pc->program);
    glBindVertexArray(pc->vao);
    // Rebinding here lets buffers set before the pipeline reach its vertex array.
    st->bind_buffers();
    // Without a depth state, the depth test and writes are turned off so this pipeline's draws
    // neither test against nor change the depth attachment.
    if (pc->depth) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(gl_compare(pc->depth->depth_compare));
      glDepthMask(pc->depth->depth_write_enabled ? GL_TRUE : GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    }
    // Blend state is set per colour target; a target without blend has blending disabled at its
    // index.
    for (std::size_t i = 0; i < pc->targets.size(); ++i) {
      const auto& b = pc->targets[i].blend;
      const GLuint idx = static_cast<GLuint>(i);
      if (!b) {
        glDisablei(GL_BLEND, idx);
        continue;
      }
      // Unlisted factors fall back to GL_ONE.
      auto f = [](BlendFactor x) {
        switch (x) {
          case BlendFactor::Zero: return GL_ZERO;
          case BlendFactor::One: return GL_ONE;
          case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
          case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        }
        return GL_ONE;
      };
      glEnablei(GL_BLEND, idx);
      glBlendEquationSeparatei(idx, GL_FUNC_ADD, GL_FUNC_ADD);
      glBlendFuncSeparatei(idx, f(b->color.src), f(b->color.dst), f(b->alpha.src), f(b->alpha.dst));
    }
  });
}

// Records binding of a group's entries. Each group gets its own range of eight GL binding points,
// found as 8 * index + binding.
void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& g) {
  enc_->commands_.push_back([index, gc = g.core] {
    // A group without a layout is skipped whole, since the sampler lookup below needs the layout.
    if (!gc || !gc->layout) return;
    for (const auto& e : gc->entries) {
      // For example, group 1, binding 2 lands on point 10. Bindings of 8 or more run into the next
      // group's range.
      const GLuint point = 8 * index + e.binding;
      if (const auto* b = std::get_if<BufferBinding>(&e.resource)) {
        if (!b->buffer.core || !b->buffer.core->name) continue;
        // Without an explicit size, the range runs from the offset to the end of the buffer. For
        // example, a 256-byte buffer at offset 64 binds 192 bytes.
        const std::uint64_t size = b->size.value_or(b->buffer.core->desc.size - b->offset);
        glBindBufferRange(GL_UNIFORM_BUFFER, point, b->buffer.core->name, static_cast<GLintptr>(b->offset),
                          static_cast<GLsizeiptr>(size));
      } else if (const auto* v = std::get_if<TextureView>(&e.resource)) {
        // Texture unit and uniform binding point share the same number.
        glBindTextureUnit(point, v->core() ? v->core()->name : 0);
        // A sampler object left on this unit by another pass would override the texture's own
        // (nearest) state; textures without a sampler are read by texel loads.
        glBindSampler(point, 0);
        // The layout names which binding holds a texture's sampler; that entry is then looked up
        // among the group's entries, and a found sampler replaces the 0 bound above.
        for (const auto& l : gc->layout->entries) {
          if (l.binding != e.binding || !l.sampler_binding) continue;
          for (const auto& s : gc->entries)
            if (s.binding == *l.sampler_binding)
              if (const auto* sm = std::get_if<Sampler>(&s.resource)) glBindSampler(point, sm->core->name);
        }
      }
    }
  });
}

// Records a vertex buffer for a slot; the pass keeps it and binds it to the current pipeline, and
// to any pipeline set later in the pass.
void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& b, std::uint64_t offset) {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st, slot, bc = b.core, offset] {
    // The slot list grows on demand. Skipped slots hold null buffers, which bind_buffers passes
    // over.
    if (slot >= st->vertex_buffers.size()) st->vertex_buffers.resize(std::size_t{slot} + 1);
    st->vertex_buffers[slot] = {bc, offset};
    st->bind_buffers();
  });
}

void RenderPass::set_index_buffer(const Buffer& b, IndexFormat format, std::uint64_t offset) {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st, bc = b.core, format, offset] {
    // Any format other than Uint16 is taken as 32-bit indices.
    st->index_type = format == IndexFormat::Uint16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    st->index_offset = offset;
    st->index_buffer = bc;
    st->bind_buffers();
  });
}

// Records the viewport and depth range. The y flip happens at replay, when the target is known.
void RenderPass::set_viewport(float x, float y, float w, float h, float min_depth, float max_depth) {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st, x, y, w, h, min_depth, max_depth] {
    // For a window, the top-down y becomes bottom-up. For example, height 600 with y 0 and h 600
    // gives 0.
    const float gy = st->window ? static_cast<float>(st->target_height) - y - h : y;
    glViewportIndexedf(0, x, gy, w, h);
    glDepthRange(min_depth, max_depth);
  });
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st, x, y, w, h] {
    // The scissor test stays enabled from the pass's start, so this only moves the rectangle.
    glScissor(static_cast<GLint>(x), st->flip_y(y, h), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  });
}

// Records a non-indexed draw using the topology of whichever pipeline is current when it replays.
void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st, vertex_count, instance_count, first_vertex, first_instance] {
    // This also covers a pipeline reset by a sample-count mismatch.
    if (!st->pipeline || !st->pipeline->program) return;  // an invalid pipeline draws nothing
    glDrawArraysInstancedBaseInstance(st->pipeline->topology, static_cast<GLint>(first_vertex),
                                      static_cast<GLsizei>(vertex_count), static_cast<GLsizei>(instance_count),
                                      first_instance);
  });
}

// Records an indexed draw; the index buffer, its format and its offset come from the latest
// set_index_buffer before it in replay order.
void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count, std::uint32_t first_index,
                              std::int32_t base_vertex, std::uint32_t first_instance) {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st, index_count, instance_count, first_index, base_vertex, first_instance] {
    if (!st->pipeline || !st->pipeline->program) return;
    // Index size in bytes follows the recorded format: 2 for Uint16, otherwise 4.
    const std::uint64_t size = st->index_type == GL_UNSIGNED_SHORT ? 2 : 4;
    // The byte offset into the bound element buffer, passed as a pointer per GL convention. For
    // example, Uint32 indices with index_offset 16 and first_index 3 give 16 + 12 = 28.
    const auto offset = static_cast<std::uintptr_t>(st->index_offset + first_index * size);
    glDrawElementsInstancedBaseVertexBaseInstance(st->pipeline->topology, static_cast<GLsizei>(index_count),
                                                  st->index_type, reinterpret_cast<const void*>(offset),
                                                  static_cast<GLsizei>(instance_count), base_vertex, first_instance);
  });
}

// Records the pass's end: it restores GL state the begin closure changed, detaches depth, runs the
// collected resolves, then closes the pass on the encoder.
void RenderPass::end() {
  auto st = enc_->pass_;
  enc_->commands_.push_back([st] {
    // Restores the upper-left origin used by texture targets after a window pass.
    if (st->window) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    // Depth writes are turned back on, leaving the default state that later clears expect.
    glDepthMask(GL_TRUE);
    // A depth texture left attached would shrink the framebuffer of later blits to its size.
    if (!st->window) glNamedFramebufferTexture(st->device->framebuffer, GL_DEPTH_ATTACHMENT, 0, 0);
    // Releases the pipeline, so a stray draw replayed after this finds none.
    st->pipeline.reset();
    // The whole multisampled attachment is averaged into its resolve target.
    auto& dev = *st->device;
    // Resolves whose source or target texture has no GL name are skipped.
    for (const auto& [ms, one] : st->resolves) {
      if (!ms->name || !one->name) continue;
      const auto w = static_cast<GLint>(ms->desc.size.width), h = static_cast<GLint>(ms->desc.size.height);
      glNamedFramebufferTexture(dev.read_framebuffer, GL_COLOR_ATTACHMENT0, ms->name, 0);
      glNamedFramebufferReadBuffer(dev.read_framebuffer, GL_COLOR_ATTACHMENT0);
      // Colour slots 1 to 7 are detached from the draw framebuffer so the blit writes only the
      // single resolve target.
      for (GLenum i = 1; i < 8; ++i) glNamedFramebufferTexture(dev.framebuffer, GL_COLOR_ATTACHMENT0 + i, 0, 0);
      glNamedFramebufferTexture(dev.framebuffer, GL_COLOR_ATTACHMENT0, one->name, 0);
      glNamedFramebufferDrawBuffer(dev.framebuffer, GL_COLOR_ATTACHMENT0);
      // Blitting a multisampled read framebuffer into a single-sampled one resolves the samples.
      // Source and target are the same size, as checked when recording.
      glBlitNamedFramebuffer(dev.read_framebuffer, dev.framebuffer, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
      glNamedFramebufferTexture(dev.read_framebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
    }
  });
  // Clearing pass_ lets finish() know no pass is open, and makes a second begin start fresh.
  enc_->pass_.reset();
}

// Records a raw image copy between two textures; both need GL names and the copy usages.
void CommandEncoder::copy_texture_to_texture(const TexelCopyTexture& src, const TexelCopyTexture& dst, Extent3d size) {
  const auto& s = src.texture.core();
  const auto& d = dst.texture.core();
  // Missing or unnamed textures are dropped silently, with no error reported.
  if (!s || !d || !s->name || !d->name) return;
  if (!(s->desc.usage & usage::kCopySrc) || !(d->desc.usage & usage::kCopyDst)) {
    device_->report({ErrorFilter::Validation,
                     "copy_texture_to_texture needs COPY_SRC on the source and COPY_DST on "
                     "the destination"});
    return;
  }
  commands_.push_back([s, d, src, dst, size] {
    // Only 3D textures use GL_TEXTURE_3D; every other dimension is copied as 2D.
    const GLenum st = s->desc.dimension == TextureDimension::D3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    const GLenum dt = d->desc.dimension == TextureDimension::D3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    glCopyImageSubData(s->name, st, static_cast<GLint>(src.mip_level), static_cast<GLint>(src.x),
                       static_cast<GLint>(src.y), static_cast<GLint>(src.z), d->name, dt,
                       static_cast<GLint>(dst.mip_level), static_cast<GLint>(dst.x), static_cast<GLint>(dst.y),
                       static_cast<GLint>(dst.z), static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                       static_cast<GLsizei>(size.depth_or_array_layers));
  });
}

// Records a readback of a 4-byte-per-texel texture region into a buffer laid out in rows.
void CommandEncoder::copy_texture_to_buffer(const TexelCopyTexture& src, const Buffer& dst,
                                            const TexelCopyBufferLayout& layout, Extent3d size) {
  const auto& t = src.texture.core();
  const auto& b = dst.core;
  if (!t || !b || !t->name || !b->name) return;
  const TextureFormat f = t->desc.format;
  // Only RGBA8 and BGRA8 are accepted, which is what lets the width * 4 row size below hold.
  if (f != TextureFormat::Rgba8Unorm && f != TextureFormat::Bgra8Unorm) {
    device_->report({ErrorFilter::Validation,
                     fmt::format("copy_texture_to_buffer from '{}' of format {}", t->desc.label, debug_name(f))});
    return;
  }
  if (!(t->desc.usage & usage::kCopySrc) || !(b->desc.usage & usage::kCopyDst)) {
    device_->report(
        {ErrorFilter::Validation, "copy_texture_to_buffer needs COPY_SRC on the texture and COPY_DST on the buffer"});
    return;
  }
  // Tight byte width of one row. For example, width 10 gives 40 bytes.
  const std::uint64_t row = static_cast<std::uint64_t>(size.width) * 4;
  const std::uint32_t per_row = layout.bytes_per_row;
  // A single row may leave bytes_per_row at 0. Taller copies need a stride at least as wide as a
  // row.
  const bool rows_ok = size.height <= 1 ? per_row == 0 || per_row >= row : per_row >= row;
  // Bytes the copy touches: every row but the last takes a full stride, and the last takes only
  // its tight width. For example, offset 0, stride 256, height 3 and width 10 give 512 + 40 = 552.
  const std::uint64_t need =
      size.height == 0 ? 0 : layout.offset + static_cast<std::uint64_t>(per_row) * (size.height - 1) + row;
  // Strides must be multiples of 256, the region must lie inside the texture, and only one layer
  // is copied.
  if (per_row % 256 != 0 || !rows_ok || need > b->desc.size || src.x + size.width > t->desc.size.width ||
      src.y + size.height > t->desc.size.height || size.depth_or_array_layers != 1) {
    device_->report({ErrorFilter::Validation,
                     fmt::format("copy_texture_to_buffer of {}x{} from '{}' into '{}' ({} bytes per row) does not fit",
                                 size.width, size.height, t->desc.label, b->desc.label, per_row)});
    return;
  }
  commands_.push_back([t, b, src, layout, size, bgra = f == TextureFormat::Bgra8Unorm] {
    // Bytes land as the texture stores them; GL packs into the buffer bound for packing.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, b->name);
    // GL's pack row length counts pixels, so a 256-byte stride becomes 64. A stride of 0 means
    // rows are packed tightly.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(layout.bytes_per_row / 4));
    glGetTextureSubImage(t->name, static_cast<GLint>(src.mip_level), static_cast<GLint>(src.x),
                         static_cast<GLint>(src.y), 0, static_cast<GLsizei>(size.width),
                         static_cast<GLsizei>(size.height), 1, bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE,
                         static_cast<GLsizei>(b->desc.size - layout.offset),
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(layout.offset)));
    // Pack state is restored so later pixel transfers are not affected.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  });
}

// Records a same-size copy of a view into a texture or a window. It copies raw data when the
// formats match, and blits through framebuffers otherwise.
void CommandEncoder::blit_texture(const TextureView& source, const TextureView& target) {
  const auto s = source.core();
  const auto d = target.core();
  // A window target needs no texture name, since it draws to the default framebuffer.
  if (!s || !d || !s->name || (!d->name && !d->window)) return;
  if (s->desc.size.width != d->desc.size.width || s->desc.size.height != d->desc.size.height) {
    device_->report(
        {ErrorFilter::Validation, fmt::format("blit of {}x{} onto {}x{}", s->desc.size.width, s->desc.size.height,
                                              d->desc.size.width, d->desc.size.height)});
    return;
  }
  commands_.push_back([dev = device_, s, d] {
    const auto w = static_cast<GLint>(s->desc.size.width), h = static_cast<GLint>(s->desc.size.height);
    // Blits are clipped by the scissor test, which a preceding pass may have left enabled.
    glDisable(GL_SCISSOR_TEST);
    // With matching internal formats and an offscreen target, mip 0 is copied directly without
    // going through framebuffers.
    if (!d->window && detail::gl_internal_format(s->desc.format) == detail::gl_internal_format(d->desc.format)) {
      glCopyImageSubData(s->name, GL_TEXTURE_2D, 0, 0, 0, 0, d->name, GL_TEXTURE_2D, 0, 0, 0, 0, w, h, 1);
      return;
    }
    glNamedFramebufferTexture(dev->read_framebuffer, GL_COLOR_ATTACHMENT0, s->name, 0);
    glNamedFramebufferReadBuffer(dev->read_framebuffer, GL_COLOR_ATTACHMENT0);
    if (d->window) {
      // The window keeps row 0 at the bottom: the copy turns the picture upright.
      dev->make_current(d->window->surface);
      // Mesa brings the window's buffers up to date after a swap only for the bound framebuffer:
      // with a texture pass's framebuffer still bound, the copy lands in a stale back buffer.
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glNamedFramebufferDrawBuffer(0, GL_BACK);
      // Destination y runs from h to 0, so the rows are mirrored vertically.
      glBlitNamedFramebuffer(dev->read_framebuffer, 0, 0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      glNamedFramebufferTexture(dev->framebuffer, GL_COLOR_ATTACHMENT0, d->name, 0);
      glNamedFramebufferDrawBuffer(dev->framebuffer, GL_COLOR_ATTACHMENT0);
      glBlitNamedFramebuffer(dev->read_framebuffer, dev->framebuffer, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
    }
  });
}

// Hands the recorded closures to a CommandBuffer for Queue::submit. A pass left open is reported
// and then ended, so its closing closure is still recorded.
CommandBuffer CommandEncoder::finish() {
  if (pass_) {
    device_->report({ErrorFilter::Validation, fmt::format("encoder '{}' finished with a render pass open", label_)});
    RenderPass(this).end();
  }
  CommandBuffer b;
  b.device_ = device_;
  b.commands_ = std::move(commands_);
  // A moved-from vector is valid but unspecified; clearing it leaves the encoder with an empty
  // list.
  commands_.clear();
  return b;
}

}  // namespace gpu
