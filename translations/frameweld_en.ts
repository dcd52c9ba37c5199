<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CoreMessages</name>
    <message>
        <source>Нет данных для записи в формате GIF</source>
        <translation>No data to write in GIF format</translation>
    </message>
    <message>
        <source>Ошибка кодировки данных в формат GIF</source>
        <translation>Error encoding data into GIF format</translation>
    </message>
    <message>
        <source>Неверное число цветов; должно быть степенью числа 2</source>
        <translation>Invalid number of colors; must be a power of 2</translation>
    </message>
    <message>
        <source>Невозможно изменить размер изображения GIF</source>
        <translation>Cannot change the size of a GIF image</translation>
    </message>
    <message>
        <source>Размер кода GIF не принадлежит диапазону от 2 до 9</source>
        <translation>GIF code size is outside the range 2 to 9</translation>
    </message>
    <message>
        <source>Неверные данные в формате GIF</source>
        <translation>Invalid data in GIF format</translation>
    </message>
    <message>
        <source>Функция не реализована</source>
        <translation>Function not implemented</translation>
    </message>
    <message>
        <source>The file could not be read, indicating a corrupt file or an unrecognized format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be opened because of insufficient memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A disk error occurred while reading the audio file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A disk error occurred while opening the audio file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>According to the registry, the type of audio file specified in AVIFileOpen does not have a handler to process it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error opening audio file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No bitmaps on the Bitmaps list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save AVI file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GivenFile</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither an AVI video nor a Flash (SWF) movie</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveProgress</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TColorComboBox</name>
    <message>
        <source>Custom...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFileEdit</name>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>AVI is empty. Please open Flash file (SWF), then click &quot;Start AVI Recording&quot;<byte value="xd"/>
to create AVI.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI was successfully saved to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The recording ended after %n frame(s) (%1 s of source), where the memory budget of %2 MiB was reached. The frames recorded so far can be saved.</source>
        <translation>
            <numerusform>The recording ended after %n frame (%1 s of source), where the memory budget of %2 MiB was reached. The frames recorded so far can be saved.</numerusform>
            <numerusform>The recording ended after %n frames (%1 s of source), where the memory budget of %2 MiB was reached. The frames recorded so far can be saved.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot preview: there is no AVI recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview Video (AVI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video (AVI) Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video size may be too big for convertion<byte value="xd"/>
It is strongly recommended to decrease GIF output width, height and color depth<byte value="xd"/>
in the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please change output settings BEFORE gif recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open video file at first!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 bit (256 colors)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 bit (16 colors)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As in source file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adaptive (256 colors)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start GIF Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop GIF Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Video...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ms.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color depth:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pix.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Height:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Loop GIF Animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save GIF to File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI to GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SWF to GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SWF to AVI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video files|*.avi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF files|*.gif</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shockwave Flash files|*.swf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Shockwave Flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shockwave Flash (*.sfw) |*.swf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Video Interleaved (AVI)|*.avi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame delay must be at least 1 ms. Please enter a positive frame delay, then start the recording.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF is empty. Please open video file, then click &quot;Start GIF Recording&quot;<byte value="xd"/>
to create animated GIF.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF is empty. Please open Flash file (SWF), then click &quot;Start GIF Recording&quot;<byte value="xd"/>
to create animated GIF.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot preview: there is no GIF recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview Animated GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF was successfully saved to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a software to help you convert SWF flash files and AVI video to animated GIF picture file; also convert SWF files to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI. You can change output settings for gif and avi files: frame rate, width and height, color depth etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step to step:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert AVI to GIF: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. [Open] the video file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2. Change output setting (before GIF recording!)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3. Click [Start GIF Recording] to begin converting. Or you can convert just a part of video: click [Play], wait... then [Start GIF </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording],  wait... then [Stop GIF Recording]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4. When the convertion is finished click [Preview GIF] to see result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5. Click [Save GIF to File] to output animated GIF to hard drive </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert SWF to GIF: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. [Open] the shockwave flash file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3. Click [Start GIF Recording] to begin converting. Or you can convert just a part of flash: click [Play], wait... then [Start GIF </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert SWF to AVI: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2. Change output setting (before AVI recording!)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3. Click [Start AVI Recording] to begin converting. Or you can convert just a part of flash: click [Play], wait... then [Start AVI </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4. When the convertion is finished click [Preview AVI] to see result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5. Click [Save AVI to File] to output video to hard drive </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Help - How Does It Works?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shockwave Flash (SWF) Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start AVI Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop AVI Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Flash...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24 bit (16 million colors)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Height:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add sound (WAV) to AVI:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open WAV file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WAV files|*.wav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview AVI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save AVI to File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please change output settings BEFORE avi recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open Flash file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Shockwave Flash file file at first!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving AVI...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A recording is running. Save what it recorded before closing?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recording has not been saved. Save it before closing?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving GIF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame delay in milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color depth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF width in pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF height in pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI width in pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI height in pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound (WAV) file to add to the AVI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>fw::RecordingStatus</name>
    <message>
        <source>Recording status</source>
        <translation>Recording status</translation>
    </message>
    <message numerus="yes">
        <source>Recording: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Recording: %n frame, %1 s of the source</numerusform>
            <numerusform>Recording: %n frames, %1 s of the source</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recorded: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Recorded: %n frame, %1 s of the source</numerusform>
            <numerusform>Recorded: %n frames, %1 s of the source</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recording ended at the movie&apos;s last frame: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Recording ended at the movie&apos;s last frame: %n frame, %1 s of the source</numerusform>
            <numerusform>Recording ended at the movie&apos;s last frame: %n frames, %1 s of the source</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recording ended at the end of the video: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Recording ended at the end of the video: %n frame, %1 s of the source</numerusform>
            <numerusform>Recording ended at the end of the video: %n frames, %1 s of the source</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>fw::TForm2</name>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Records AVI videos and Flash movies into animated GIFs or AVI videos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An AVI video or SWF movie to open on its page.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
