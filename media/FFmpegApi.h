/*
 * Each VEK_FF_<library> macro is an X-macro list: given a macro X, it expands X(name) once per
 * function of that library, and VEK_FF_ALL chains all the lists. Expanded here with
 * VEK_FF_DECLARE, every name becomes an inline pointer in namespace ff whose type is taken from
 * the header's own declaration; expanded in FFmpegLibraries.cpp, the same lists become the rows
 * the loader binds. A pointer is null until its library's row is bound and again after that
 * library is unloaded, so callers must have loaded the set holding the library before calling
 * through ff::.
 */
#pragma once
// The process-wide binding table: one typed entry point per media-library function the
// project calls. The libraries are never linked; TFFmpegLoader fills these pointers with
// dlsym, so a missing library or function is a reported failure, not a failed start.
// Call them as ff::name(...). To use a new function, add it to its library's list below.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <cstdarg>
#include <cstdio>

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>

// clang-format off
#define VEK_FF_AVCODEC(X) \
    X(avcodec_open2) \
    X(avcodec_close) \
    X(avcodec_send_packet) \
    X(avcodec_receive_frame) \
    X(avcodec_flush_buffers) \
    X(avcodec_decode_subtitle2) \
    X(avsubtitle_free) \
    X(av_packet_move_ref) \
    X(avcodec_version) \
    X(avcodec_alloc_context3) \
    X(avcodec_free_context) \
    X(avcodec_find_decoder) \
    X(avcodec_find_encoder) \
    X(avcodec_find_decoder_by_name) \
    X(avcodec_find_encoder_by_name) \
    X(avcodec_get_class) \
    X(avcodec_descriptor_get) \
    X(avcodec_get_name) \
    X(av_bsf_get_by_name) \
    X(avcodec_parameters_to_context) \
    X(avcodec_string) \
    X(av_packet_alloc) \
    X(av_packet_rescale_ts) \
    X(av_packet_ref) \
    X(av_bsf_free) \
    X(av_bsf_receive_packet) \
    X(av_bsf_send_packet) \
    X(av_bsf_init) \
    X(av_bsf_alloc) \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_copy) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_encode_subtitle) \
    X(av_packet_get_side_data) \
    X(av_new_packet) \
    X(av_packet_free) \
    X(av_packet_unref) \
    X(av_codec_iterate) \
    X(av_codec_is_encoder)

// avdevice keeps its row but is in no set: nothing of it is called.
#define VEK_FF_AVDEVICE(X)

// Bound only with FilterLibSet, which LoadFilterLibrary loads on demand, so these pointers stay
// null through conversions that build no graph.
#define VEK_FF_AVFILTER(X) \
    X(avfilter_version) \
    X(avfilter_graph_free) \
    X(avfilter_graph_alloc) \
    X(avfilter_graph_create_filter) \
    X(avfilter_link) \
    X(avfilter_graph_parse_ptr) \
    X(avfilter_graph_config) \
    X(avfilter_inout_alloc) \
    X(avfilter_inout_free) \
    X(av_buffersrc_add_frame_flags) \
    X(av_buffersink_get_frame) \
    X(av_buffersink_get_w) \
    X(av_buffersink_get_h) \
    X(avfilter_get_by_name)

// Each name must sit in the list of the library that exports it: Bind looks every name of a row up
// through that row's own handle, and one missing name fails the whole library.
#define VEK_FF_AVFORMAT(X) \
    X(avformat_seek_file) \
    X(av_seek_frame) \
    X(av_read_pause) \
    X(av_read_play) \
    X(av_find_best_stream) \
    X(avformat_version) \
    X(avformat_alloc_context) \
    X(avformat_free_context) \
    X(avformat_get_class) \
    X(avformat_open_input) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(av_find_input_format) \
    X(avio_size) \
    X(av_read_frame) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(avio_open) \
    X(avio_find_protocol_name) \
    X(avio_flush) \
    X(avio_seek) \
    X(av_find_program_from_stream) \
    X(av_pkt_dump_log2) \
    X(av_sdp_create) \
    X(av_filename_number_test) \
    X(av_codec_get_id) \
    X(av_codec_get_tag) \
    X(av_codec_get_tag2) \
    X(av_guess_codec) \
    X(av_guess_format) \
    X(avformat_query_codec) \
    X(av_dump_format) \
    X(av_interleaved_write_frame) \
    X(av_write_trailer) \
    X(avformat_write_header) \
    X(avformat_new_stream) \
    X(avio_closep) \
    X(av_muxer_iterate) \
    X(avformat_alloc_output_context2)

// avutil loads first; the loader calls av_max_alloc from this row as soon as it binds, and
// ErrorText tests av_strerror for null to decide whether it may call it.
#define VEK_FF_AVUTIL(X) \
    X(av_frame_unref) \
    X(av_channel_layout_default) \
    X(av_channel_layout_copy) \
    X(av_channel_layout_uninit) \
    X(av_get_sample_fmt_name) \
    X(avutil_version) \
    X(av_log) \
    X(av_log_set_callback) \
    X(av_log_set_level) \
    X(av_log_get_level) \
    X(av_malloc) \
    X(av_mallocz) \
    X(av_max_alloc) \
    X(av_free) \
    X(av_freep) \
    X(av_opt_find) \
    X(av_opt_set) \
    X(av_opt_get) \
    X(av_dict_get) \
    X(av_dict_set) \
    X(av_dict_free) \
    X(av_compare_ts) \
    X(av_opt_set_from_string) \
    X(av_realloc_array) \
    X(av_strdup) \
    X(av_channel_layout_from_mask) \
    X(av_audio_fifo_free) \
    X(av_audio_fifo_alloc) \
    X(av_audio_fifo_write) \
    X(av_frame_ref) \
    X(av_frame_apply_cropping) \
    X(av_audio_fifo_read) \
    X(av_audio_fifo_size) \
    X(av_audio_fifo_drain) \
    X(av_frame_get_buffer) \
    X(av_frame_make_writable) \
    X(av_frame_move_ref) \
    X(av_opt_set_bin) \
    X(av_sample_fmt_is_planar) \
    X(av_get_picture_type_char) \
    X(av_get_bytes_per_sample) \
    X(av_rescale_q_rnd) \
    X(av_gettime_relative) \
    X(av_gettime) \
    X(av_dict_copy) \
    X(av_reduce) \
    X(av_rescale_q) \
    X(av_parse_time) \
    X(av_parse_video_rate) \
    X(av_parse_video_size) \
    X(av_strerror) \
    X(av_get_pix_fmt) \
    X(av_get_pix_fmt_name) \
    X(av_get_pix_fmt_string) \
    X(av_get_sample_fmt) \
    X(av_get_sample_fmt_string) \
    X(av_image_get_buffer_size) \
    X(av_image_fill_arrays) \
    X(av_get_media_type_string) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_pix_fmt_desc_get) \
    X(av_pix_fmt_count_planes) \
    X(av_image_get_linesize) \
    X(av_image_copy_plane)

// Part of ConverterLibSet, so bound with every conversion.
#define VEK_FF_SWSCALE(X) \
    X(swscale_version) \
    X(sws_getContext) \
    X(sws_getCachedContext) \
    X(sws_isSupportedInput) \
    X(sws_freeContext) \
    X(sws_scale) \
    X(sws_get_class)

// Also part of ConverterLibSet and loaded right after avutil, whose av_channel_layout_* helpers
// build the layouts these functions take.
#define VEK_FF_SWRESAMPLE(X) \
    X(swr_alloc_set_opts2) \
    X(swr_init) \
    X(swr_free) \
    X(swr_convert) \
    X(swr_set_compensation) \
    X(swr_get_delay) \
    X(swr_get_out_samples) \
    X(swresample_version)

// The C runtime row: the file and text functions shared with the media libraries.
#define VEK_FF_LIBC(X) \
    X(fopen) \
    X(fclose) \
    X(fread) \
    X(fwrite) \
    X(fseek) \
    X(ftell) \
    X(vsnprintf)

// Only PlayerLibSet holds this row, so these pointers stay null in runs that only convert;
// SDL_MAIN_HANDLED above keeps the SDL header from taking over main.
#define VEK_FF_SDL(X) \
    X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) \
    X(SDL_WasInit) \
    X(SDL_OpenAudioDevice) \
    X(SDL_CloseAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_MixAudioFormat) \
    X(SDL_GetCurrentAudioDriver) \
    X(SDL_SetHintWithPriority) \
    X(SDL_ResetHint) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_CreateRenderer) \
    X(SDL_DestroyRenderer) \
    X(SDL_CreateTexture) \
    X(SDL_DestroyTexture) \
    X(SDL_UpdateYUVTexture) \
    X(SDL_RenderClear) \
    X(SDL_RenderCopy) \
    X(SDL_RenderPresent) \
    X(SDL_SetRenderDrawColor) \
    X(SDL_WaitEventTimeout) \
    X(SDL_ShowWindow) \
    X(SDL_SetWindowSize) \
    X(SDL_Init) \
    X(SDL_Quit) \
    X(SDL_GetError) \
    X(SDL_GetVersion)

// Data symbols (none of the current libraries' are needed; the row type supports them).
#define VEK_FF_NO_VARIABLES(X)
// clang-format on

#define VEK_FF_ALL(X) \
    VEK_FF_AVCODEC(X) VEK_FF_AVDEVICE(X) VEK_FF_AVFILTER(X) VEK_FF_AVFORMAT(X) \
    VEK_FF_AVUTIL(X) VEK_FF_SWSCALE(X) VEK_FF_SWRESAMPLE(X) VEK_FF_LIBC(X) VEK_FF_SDL(X)

namespace ff {
// decltype(&::name) needs exactly one declaration of name at global scope, so an overloaded name
// fails to compile and a call through ff::name with the wrong arguments is a compile error rather
// than a bad call at run time; inline gives every translation unit the same single variable.
#define VEK_FF_DECLARE(name) inline decltype(&::name) name = nullptr;
// A name listed in two lists would define ff::name twice and not compile, so each function belongs
// to exactly one list; the empty avdevice list adds nothing.
VEK_FF_ALL(VEK_FF_DECLARE)
#undef VEK_FF_DECLARE
} // namespace ff
