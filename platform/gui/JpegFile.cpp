#include "JpegFile.h"

#include "FileReplacement.h"
#include "errors.h"

#include <QFile>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <jpeglib.h>

namespace {

// libjpeg ends a failed call by calling error_exit, which must not return: it jumps back to the
// setjmp of the codec, which then cleans up and reports the message. Warnings about corrupt data
// end the call the same way.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};

    static void fail(j_common_ptr codec)
    {
        auto* self = reinterpret_cast<JpegErrors*>(codec->err);
        codec->err->format_message(codec, self->message);
        std::longjmp(self->jump, 1);
    }

    static void warn(j_common_ptr codec, int level)
    {
        if (level < 0)
            fail(codec);
    }

    explicit JpegErrors(jpeg_common_struct* codec)
    {
        codec->err = jpeg_std_error(&manager);
        manager.error_exit = fail;
        manager.emit_message = warn;
    }
};

// Compresses an RGB888 image into memory. The state lives in members, so that it keeps its values
// across the jump back from an error. No C++ object is made between setjmp and the libjpeg calls.
struct Compressor
{
    jpeg_compress_struct codec{};
    JpegErrors errors{reinterpret_cast<jpeg_common_struct*>(&codec)};
    unsigned char* bytes = nullptr;
    unsigned long size = 0;

    ~Compressor()
    {
        jpeg_destroy_compress(&codec);
        std::free(bytes);
    }

    bool run(const QImage& rgb, int quality, bool progressive)
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_create_compress(&codec);
        jpeg_mem_dest(&codec, &bytes, &size);
        codec.image_width = JDIMENSION(rgb.width());
        codec.image_height = JDIMENSION(rgb.height());
        codec.input_components = 3;
        codec.in_color_space = JCS_RGB;
        jpeg_set_defaults(&codec);
        jpeg_set_quality(&codec, quality, TRUE);
        if (progressive)
            jpeg_simple_progression(&codec);
        codec.density_unit = 1; // dots per inch
        codec.X_density = UINT16(qRound(rgb.dotsPerMeterX() * 0.0254));
        codec.Y_density = UINT16(qRound(rgb.dotsPerMeterY() * 0.0254));
        jpeg_start_compress(&codec, TRUE);
        while (codec.next_scanline < codec.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(codec.next_scanline)));
            jpeg_write_scanlines(&codec, &row, 1);
        }
        jpeg_finish_compress(&codec);
        return true;
    }
};

// Decompresses JPEG bytes into an RGB888 image, made once the header gives its size.
struct Decompressor
{
    jpeg_decompress_struct codec{};
    JpegErrors errors{reinterpret_cast<jpeg_common_struct*>(&codec)};
    QImage image;

    ~Decompressor() { jpeg_destroy_decompress(&codec); }

    bool run(const QByteArray& bytes)
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_create_decompress(&codec);
        jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&codec, TRUE);
        codec.out_color_space = JCS_RGB;
        jpeg_start_decompress(&codec);
        image = QImage(int(codec.output_width), int(codec.output_height), QImage::Format_RGB888);
        if (image.isNull())
            return false; // no memory for the picture
        while (codec.output_scanline < codec.output_height) {
            JSAMPROW row = image.scanLine(int(codec.output_scanline));
            jpeg_read_scanlines(&codec, &row, 1);
        }
        jpeg_finish_decompress(&codec);
        return true;
    }
};

}

void writeJpeg(const QImage& image, const QString& fileName, int quality, bool progressive)
{
    Compressor compressor;
    if (!compressor.run(image.convertToFormat(QImage::Format_RGB888), quality, progressive))
        throw fileError(QStringLiteral("write"), fileName, QString::fromLocal8Bit(compressor.errors.message));
    writeWholeFile(fileName, reinterpret_cast<const char*>(compressor.bytes), qint64(compressor.size));
}

QImage readJpeg(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("open"), file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileError(QStringLiteral("read"), file);
    Decompressor decompressor;
    if (!decompressor.run(bytes)) {
        const QString reason = decompressor.errors.message[0] ? QString::fromLocal8Bit(decompressor.errors.message)
                                                              : QStringLiteral("Not enough memory for the picture");
        throw fileError(QStringLiteral("read"), fileName, reason);
    }
    return std::move(decompressor.image);
}
