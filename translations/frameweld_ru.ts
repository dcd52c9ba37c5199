<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>CoreMessages</name>
    <message>
        <source>Нет данных для записи в формате GIF</source>
        <translation>Нет данных для записи в формате GIF</translation>
    </message>
    <message>
        <source>Ошибка кодировки данных в формат GIF</source>
        <translation>Ошибка кодировки данных в формат GIF</translation>
    </message>
    <message>
        <source>Неверное число цветов; должно быть степенью числа 2</source>
        <translation>Неверное число цветов; должно быть степенью числа 2</translation>
    </message>
    <message>
        <source>Невозможно изменить размер изображения GIF</source>
        <translation>Невозможно изменить размер изображения GIF</translation>
    </message>
    <message>
        <source>Размер кода GIF не принадлежит диапазону от 2 до 9</source>
        <translation>Размер кода GIF не принадлежит диапазону от 2 до 9</translation>
    </message>
    <message>
        <source>Неверные данные в формате GIF</source>
        <translation>Неверные данные в формате GIF</translation>
    </message>
    <message>
        <source>Функция не реализована</source>
        <translation>Функция не реализована</translation>
    </message>
    <message>
        <source>The file could not be read, indicating a corrupt file or an unrecognized format.</source>
        <translation>Не удалось прочитать файл: он повреждён или его формат не распознан.</translation>
    </message>
    <message>
        <source>The file could not be opened because of insufficient memory.</source>
        <translation>Не удалось открыть файл: недостаточно памяти.</translation>
    </message>
    <message>
        <source>A disk error occurred while reading the audio file.</source>
        <translation>Ошибка диска при чтении звукового файла.</translation>
    </message>
    <message>
        <source>A disk error occurred while opening the audio file.</source>
        <translation>Ошибка диска при открытии звукового файла.</translation>
    </message>
    <message>
        <source>According to the registry, the type of audio file specified in AVIFileOpen does not have a handler to process it.</source>
        <translation>Для этого типа звукового файла нет обработчика.</translation>
    </message>
    <message>
        <source>Unknown error opening audio file</source>
        <translation>Неизвестная ошибка при открытии звукового файла</translation>
    </message>
    <message>
        <source>No bitmaps on the Bitmaps list</source>
        <translation>Нет кадров для записи в AVI</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Failed to save AVI file &quot;%1&quot;: %2</source>
        <translation>Не удалось сохранить файл AVI «%1»: %2</translation>
    </message>
</context>
<context>
    <name>GivenFile</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation>Невозможно открыть «%1»: %2</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>файл не найден</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>это не файл</translation>
    </message>
    <message>
        <source>neither an AVI video nor a Flash (SWF) movie</source>
        <translation>это не видео AVI и не ролик Flash (SWF)</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
</context>
<context>
    <name>SaveProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>TColorComboBox</name>
    <message>
        <source>Custom...</source>
        <translation>Другой...</translation>
    </message>
</context>
<context>
    <name>TFileEdit</name>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>AVI is empty. Please open Flash file (SWF), then click &quot;Start AVI Recording&quot;<byte value="xd"/>
to create AVI.</source>
        <translation>AVI пуст. Откройте файл Flash (SWF) и нажмите «Начать запись AVI»,<byte value="xd"/>
чтобы создать AVI.</translation>
    </message>
    <message>
        <source>AVI was successfully saved to %1</source>
        <translation>AVI успешно сохранён в %1</translation>
    </message>
    <message numerus="yes">
        <source>The recording ended after %n frame(s) (%1 s of source), where the memory budget of %2 MiB was reached. The frames recorded so far can be saved.</source>
        <translation>
            <numerusform>Запись остановлена после %n кадра (%1 с источника): достигнут предел памяти в %2 МиБ. Записанные кадры можно сохранить.</numerusform>
            <numerusform>Запись остановлена после %n кадров (%1 с источника): достигнут предел памяти в %2 МиБ. Записанные кадры можно сохранить.</numerusform>
            <numerusform>Запись остановлена после %n кадров (%1 с источника): достигнут предел памяти в %2 МиБ. Записанные кадры можно сохранить.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot preview: there is no AVI recorded</source>
        <translation>Просмотр невозможен: AVI не записан</translation>
    </message>
    <message>
        <source>Preview Video (AVI)</source>
        <translation>Просмотр видео (AVI)</translation>
    </message>
    <message>
        <source>Video (AVI) Preview</source>
        <translation>Просмотр видео (AVI)</translation>
    </message>
    <message>
        <source>Video size may be too big for convertion<byte value="xd"/>
It is strongly recommended to decrease GIF output width, height and color depth<byte value="xd"/>
in the settings.</source>
        <translation>Размер видео может быть слишком большим для преобразования.<byte value="xd"/>
Настоятельно рекомендуется уменьшить ширину, высоту и глубину цвета GIF<byte value="xd"/>
в настройках.</translation>
    </message>
    <message>
        <source>Please change output settings BEFORE gif recording</source>
        <translation>Измените настройки вывода ДО записи GIF</translation>
    </message>
    <message>
        <source>Open video file at first!</source>
        <translation>Сначала откройте видеофайл!</translation>
    </message>
    <message>
        <source>8 bit (256 colors)</source>
        <translation>8 бит (256 цветов)</translation>
    </message>
    <message>
        <source>4 bit (16 colors)</source>
        <translation>4 бита (16 цветов)</translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation>Чёрно-белый</translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation>Оттенки серого</translation>
    </message>
    <message>
        <source>As in source file</source>
        <translation>Как в исходном файле</translation>
    </message>
    <message>
        <source>Adaptive (256 colors)</source>
        <translation>Адаптивная (256 цветов)</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Пуск</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Повтор</translation>
    </message>
    <message>
        <source>Start GIF Recording</source>
        <translation>Начать запись GIF</translation>
    </message>
    <message>
        <source>Stop GIF Recording</source>
        <translation>Остановить запись GIF</translation>
    </message>
    <message>
        <source>Open Video...</source>
        <translation>Открыть видео...</translation>
    </message>
    <message>
        <source>Close Video</source>
        <translation>Закрыть видео</translation>
    </message>
    <message>
        <source>GIF Settings</source>
        <translation>Настройки GIF</translation>
    </message>
    <message>
        <source>Frame delay</source>
        <translation>Задержка</translation>
    </message>
    <message>
        <source>ms.</source>
        <translation>мс</translation>
    </message>
    <message>
        <source>Color depth:</source>
        <translation>Глубина цвета:</translation>
    </message>
    <message>
        <source>GIF Width:</source>
        <translation>Ширина GIF:</translation>
    </message>
    <message>
        <source>pix.</source>
        <translation>пикс.</translation>
    </message>
    <message>
        <source>GIF Height:</source>
        <translation>Высота GIF:</translation>
    </message>
    <message>
        <source> Loop GIF Animation</source>
        <translation> Зациклить анимацию GIF</translation>
    </message>
    <message>
        <source>Transparent:</source>
        <translation>Прозрачный цвет:</translation>
    </message>
    <message>
        <source>Preview GIF</source>
        <translation>Просмотр GIF</translation>
    </message>
    <message>
        <source>Save GIF to File...</source>
        <translation>Сохранить GIF в файл...</translation>
    </message>
    <message>
        <source>AVI to GIF</source>
        <translation>AVI в GIF</translation>
    </message>
    <message>
        <source>SWF to GIF</source>
        <translation>SWF в GIF</translation>
    </message>
    <message>
        <source>SWF to AVI</source>
        <translation>SWF в AVI</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation>Открыть видео</translation>
    </message>
    <message>
        <source>Video files|*.avi</source>
        <translation>Видеофайлы|*.avi</translation>
    </message>
    <message>
        <source>Save GIF</source>
        <translation>Сохранить GIF</translation>
    </message>
    <message>
        <source>GIF files|*.gif</source>
        <translation>Файлы GIF|*.gif</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Shockwave Flash files|*.swf</source>
        <translation>Файлы Shockwave Flash|*.swf</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Open Shockwave Flash</source>
        <translation>Открыть Shockwave Flash</translation>
    </message>
    <message>
        <source>Shockwave Flash (*.sfw) |*.swf</source>
        <translation>Shockwave Flash (*.sfw) |*.swf</translation>
    </message>
    <message>
        <source>Audio Video Interleaved (AVI)|*.avi</source>
        <translation>Видео AVI (Audio Video Interleaved)|*.avi</translation>
    </message>
    <message>
        <source>Frame delay must be at least 1 ms. Please enter a positive frame delay, then start the recording.</source>
        <translation>Задержка кадра должна быть не меньше 1 мс. Введите положительную задержку и начните запись.</translation>
    </message>
    <message>
        <source>GIF is empty. Please open video file, then click &quot;Start GIF Recording&quot;<byte value="xd"/>
to create animated GIF.</source>
        <translation>GIF пуст. Откройте видеофайл и нажмите «Начать запись GIF»,<byte value="xd"/>
чтобы создать анимированный GIF.</translation>
    </message>
    <message>
        <source>GIF is empty. Please open Flash file (SWF), then click &quot;Start GIF Recording&quot;<byte value="xd"/>
to create animated GIF.</source>
        <translation>GIF пуст. Откройте файл Flash (SWF) и нажмите «Начать запись GIF»,<byte value="xd"/>
чтобы создать анимированный GIF.</translation>
    </message>
    <message>
        <source>Cannot preview: there is no GIF recorded</source>
        <translation>Просмотр невозможен: GIF не записан</translation>
    </message>
    <message>
        <source>Preview Animated GIF</source>
        <translation>Просмотр анимированного GIF</translation>
    </message>
    <message>
        <source>GIF was successfully saved to %1</source>
        <translation>GIF успешно сохранён в %1</translation>
    </message>
    <message>
        <source>This is a software to help you convert SWF flash files and AVI video to animated GIF picture file; also convert SWF files to </source>
        <translation>Эта программа преобразует файлы Flash (SWF) и видео AVI в анимированные картинки GIF, а также файлы SWF в </translation>
    </message>
    <message>
        <source>AVI. You can change output settings for gif and avi files: frame rate, width and height, color depth etc.</source>
        <translation>AVI. Для файлов GIF и AVI можно изменить настройки вывода: частоту кадров, ширину и высоту, глубину цвета и т. д.</translation>
    </message>
    <message>
        <source>Step to step:</source>
        <translation>Шаг за шагом:</translation>
    </message>
    <message>
        <source>Convert AVI to GIF: </source>
        <translation>Преобразование AVI в GIF: </translation>
    </message>
    <message>
        <source>1. [Open] the video file</source>
        <translation>1. [Откройте] видеофайл</translation>
    </message>
    <message>
        <source>2. Change output setting (before GIF recording!)</source>
        <translation>2. Измените настройки вывода (до записи GIF!)</translation>
    </message>
    <message>
        <source>3. Click [Start GIF Recording] to begin converting. Or you can convert just a part of video: click [Play], wait... then [Start GIF </source>
        <translation>3. Нажмите [Начать запись GIF], чтобы начать преобразование. Можно преобразовать и часть видео: нажмите [Пуск], подождите... затем [Начать запись GIF],</translation>
    </message>
    <message>
        <source>Recording],  wait... then [Stop GIF Recording]</source>
        <translation>подождите... затем [Остановить запись GIF]</translation>
    </message>
    <message>
        <source>4. When the convertion is finished click [Preview GIF] to see result</source>
        <translation>4. Когда преобразование закончится, нажмите [Просмотр GIF], чтобы увидеть результат</translation>
    </message>
    <message>
        <source>5. Click [Save GIF to File] to output animated GIF to hard drive </source>
        <translation>5. Нажмите [Сохранить GIF в файл], чтобы записать анимированный GIF на диск </translation>
    </message>
    <message>
        <source>Convert SWF to GIF: </source>
        <translation>Преобразование SWF в GIF: </translation>
    </message>
    <message>
        <source>1. [Open] the shockwave flash file</source>
        <translation>1. [Откройте] файл Shockwave Flash</translation>
    </message>
    <message>
        <source>3. Click [Start GIF Recording] to begin converting. Or you can convert just a part of flash: click [Play], wait... then [Start GIF </source>
        <translation>3. Нажмите [Начать запись GIF], чтобы начать преобразование. Можно преобразовать и часть ролика: нажмите [Пуск], подождите... затем [Начать запись GIF],</translation>
    </message>
    <message>
        <source>Convert SWF to AVI: </source>
        <translation>Преобразование SWF в AVI: </translation>
    </message>
    <message>
        <source>2. Change output setting (before AVI recording!)</source>
        <translation>2. Измените настройки вывода (до записи AVI!)</translation>
    </message>
    <message>
        <source>3. Click [Start AVI Recording] to begin converting. Or you can convert just a part of flash: click [Play], wait... then [Start AVI </source>
        <translation>3. Нажмите [Начать запись AVI], чтобы начать преобразование. Можно преобразовать и часть ролика: нажмите [Пуск], подождите... затем [Начать запись AVI],</translation>
    </message>
    <message>
        <source>4. When the convertion is finished click [Preview AVI] to see result</source>
        <translation>4. Когда преобразование закончится, нажмите [Просмотр AVI], чтобы увидеть результат</translation>
    </message>
    <message>
        <source>5. Click [Save AVI to File] to output video to hard drive </source>
        <translation>5. Нажмите [Сохранить AVI в файл], чтобы записать видео на диск </translation>
    </message>
    <message>
        <source>Quick Help - How Does It Works?</source>
        <translation>Краткая справка: как это работает?</translation>
    </message>
    <message>
        <source>Web:</source>
        <translation>Сайт:</translation>
    </message>
    <message>
        <source>Mail to:</source>
        <translation>Почта:</translation>
    </message>
    <message>
        <source>Shockwave Flash (SWF) Preview</source>
        <translation>Просмотр Shockwave Flash (SWF)</translation>
    </message>
    <message>
        <source>Start AVI Recording</source>
        <translation>Начать запись AVI</translation>
    </message>
    <message>
        <source>Stop AVI Recording</source>
        <translation>Остановить запись AVI</translation>
    </message>
    <message>
        <source>Open Flash...</source>
        <translation>Открыть Flash...</translation>
    </message>
    <message>
        <source>Close Flash</source>
        <translation>Закрыть Flash</translation>
    </message>
    <message>
        <source>AVI Settings</source>
        <translation>Настройки AVI</translation>
    </message>
    <message>
        <source>24 bit (16 million colors)</source>
        <translation>24 бита (16 миллионов цветов)</translation>
    </message>
    <message>
        <source>AVI Width:</source>
        <translation>Ширина AVI:</translation>
    </message>
    <message>
        <source>AVI Height:</source>
        <translation>Высота AVI:</translation>
    </message>
    <message>
        <source>Add sound (WAV) to AVI:</source>
        <translation>Добавить звук (WAV) в AVI:</translation>
    </message>
    <message>
        <source>Open WAV file</source>
        <translation>Открыть файл WAV</translation>
    </message>
    <message>
        <source>WAV files|*.wav</source>
        <translation>Файлы WAV|*.wav</translation>
    </message>
    <message>
        <source>Preview AVI</source>
        <translation>Просмотр AVI</translation>
    </message>
    <message>
        <source>Save AVI to File...</source>
        <translation>Сохранить AVI в файл...</translation>
    </message>
    <message>
        <source>Please change output settings BEFORE avi recording</source>
        <translation>Измените настройки вывода ДО записи AVI</translation>
    </message>
    <message>
        <source>Cannot open Flash file &quot;%1&quot;: %2</source>
        <translation>Невозможно открыть файл Flash «%1»: %2</translation>
    </message>
    <message>
        <source>Open Shockwave Flash file file at first!</source>
        <translation>Сначала откройте файл Shockwave Flash!</translation>
    </message>
    <message>
        <source>Saving AVI...</source>
        <translation>Сохранение AVI...</translation>
    </message>
    <message>
        <source>A recording is running. Save what it recorded before closing?</source>
        <translation>Идёт запись. Сохранить записанное перед закрытием?</translation>
    </message>
    <message>
        <source>The recording has not been saved. Save it before closing?</source>
        <translation>Запись не сохранена. Сохранить её перед закрытием?</translation>
    </message>
    <message>
        <source>Saving GIF...</source>
        <translation>Сохранение GIF...</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Страницы</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Положение</translation>
    </message>
    <message>
        <source>Video picture</source>
        <translation>Изображение видео</translation>
    </message>
    <message>
        <source>Movie picture</source>
        <translation>Изображение ролика</translation>
    </message>
    <message>
        <source>Frame delay in milliseconds</source>
        <translation>Задержка кадра в миллисекундах</translation>
    </message>
    <message>
        <source>Color depth</source>
        <translation>Глубина цвета</translation>
    </message>
    <message>
        <source>GIF width in pixels</source>
        <translation>Ширина GIF в пикселях</translation>
    </message>
    <message>
        <source>GIF height in pixels</source>
        <translation>Высота GIF в пикселях</translation>
    </message>
    <message>
        <source>AVI width in pixels</source>
        <translation>Ширина AVI в пикселях</translation>
    </message>
    <message>
        <source>AVI height in pixels</source>
        <translation>Высота AVI в пикселях</translation>
    </message>
    <message>
        <source>Transparent color</source>
        <translation>Прозрачный цвет</translation>
    </message>
    <message>
        <source>Sound (WAV) file to add to the AVI</source>
        <translation>Звуковой файл (WAV) для AVI</translation>
    </message>
    <message>
        <source>Quick help</source>
        <translation>Краткая справка</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Адрес сайта</translation>
    </message>
    <message>
        <source>Mail address</source>
        <translation>Адрес почты</translation>
    </message>
</context>
<context>
    <name>fw::RecordingStatus</name>
    <message>
        <source>Recording status</source>
        <translation>Состояние записи</translation>
    </message>
    <message numerus="yes">
        <source>Recording: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Запись: %n кадр, %1 с источника</numerusform>
            <numerusform>Запись: %n кадра, %1 с источника</numerusform>
            <numerusform>Запись: %n кадров, %1 с источника</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recorded: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Записано: %n кадр, %1 с источника</numerusform>
            <numerusform>Записано: %n кадра, %1 с источника</numerusform>
            <numerusform>Записано: %n кадров, %1 с источника</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recording ended at the movie&apos;s last frame: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Запись закончилась на последнем кадре ролика: %n кадр, %1 с источника</numerusform>
            <numerusform>Запись закончилась на последнем кадре ролика: %n кадра, %1 с источника</numerusform>
            <numerusform>Запись закончилась на последнем кадре ролика: %n кадров, %1 с источника</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recording ended at the end of the video: %n frame(s), %1 s of the source</source>
        <translation>
            <numerusform>Запись закончилась в конце видео: %n кадр, %1 с источника</numerusform>
            <numerusform>Запись закончилась в конце видео: %n кадра, %1 с источника</numerusform>
            <numerusform>Запись закончилась в конце видео: %n кадров, %1 с источника</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>fw::TForm2</name>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Пуск</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Повтор</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Records AVI videos and Flash movies into animated GIFs or AVI videos.</source>
        <translation>Записывает видео AVI и ролики Flash в анимированные GIF или видео AVI.</translation>
    </message>
    <message>
        <source>An AVI video or SWF movie to open on its page.</source>
        <translation>Видео AVI или ролик SWF, открываемый на своей странице.</translation>
    </message>
</context>
</TS>
