#include "plugins/media/audio/VoiceConverter.h"

#include "platform/objc/ClassBuilder.h"
#include "plugins/media/audio/AmrWavCodec.h"

OBJC_IMPLEMENT(VoiceConverter) {
  builder.classMethod<&VoiceConverter::amrToWav_wavSavePath>("amrToWav:wavSavePath:")
      .classMethod<&VoiceConverter::wavToAmr_amrSavePath>("wavToAmr:amrSavePath:");
}

int VoiceConverter::amrToWav_wavSavePath(const std::string& amrPath, const std::string& wavPath) {
  return amrwav::amrFileToWavFile(amrPath.c_str(), wavPath.c_str()) > 0 ? 1 : 0;
}

int VoiceConverter::wavToAmr_amrSavePath(const std::string& wavPath, const std::string& amrPath) {
  return amrwav::wavFileToAmrFile(wavPath.c_str(), amrPath.c_str());
}
