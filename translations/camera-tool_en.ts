<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>摄像头测试工具</source>
        <translation>Camera test tool</translation>
    </message>
    <message>
        <source>Vontrel 版权所有，保留所有权利
Version:</source>
        <translation>Copyright Vontrel, all rights reserved
Version:</translation>
    </message>
</context>
<context>
    <name>ByteSetting</name>
    <message>
        <source>获取图片压缩率失败</source>
        <translation>Reading the compression rate failed</translation>
    </message>
    <message>
        <source>当前图片压缩率:  </source>
        <translation>Compression rate:  </translation>
    </message>
    <message>
        <source>获取占空比失败</source>
        <translation>Reading the duty cycle failed</translation>
    </message>
    <message>
        <source>当前占空比:  </source>
        <translation>Duty cycle:  </translation>
    </message>
</context>
<context>
    <name>CaptureDegree</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>请输入角度A值</source>
        <translation>Angle A</translation>
    </message>
    <message>
        <source>请输入角度B值</source>
        <translation>Angle B</translation>
    </message>
    <message>
        <source>设置抓图角度</source>
        <translation>Set angles</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Anticlockwise</translation>
    </message>
    <message>
        <source>设置抓图方向</source>
        <translation>Set direction</translation>
    </message>
    <message>
        <source>开启陀螺仪</source>
        <translation>Gyroscope on</translation>
    </message>
    <message>
        <source>设置陀螺仪开启状态</source>
        <translation>Set on/off</translation>
    </message>
    <message>
        <source>当前陀螺仪抓图角度</source>
        <translation>Capture angles</translation>
    </message>
    <message>
        <source>获取当前值</source>
        <translation>Read current values</translation>
    </message>
    <message>
        <source>当前陀螺仪抓图方向</source>
        <translation>Capture direction</translation>
    </message>
    <message>
        <source>当前陀螺仪开启状态</source>
        <translation>Gyroscope state</translation>
    </message>
</context>
<context>
    <name>DoorOp</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>开关门</source>
        <translation>Door</translation>
    </message>
    <message>
        <source>开门</source>
        <translation>Open door</translation>
    </message>
    <message>
        <source>关门</source>
        <translation>Close door</translation>
    </message>
    <message>
        <source>已发送开门通知</source>
        <translation>Door-open notice sent</translation>
    </message>
    <message>
        <source>已发送关门通知</source>
        <translation>Door-close notice sent</translation>
    </message>
</context>
<context>
    <name>ImgDialog</name>
    <message>
        <source>无法显示图片 %1</source>
        <translation>Cannot show picture %1</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>Fit window</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>图片另存为</source>
        <translation>Save picture as</translation>
    </message>
    <message>
        <source>JPEG 图片 (*.jpg)</source>
        <translation>JPEG pictures (*.jpg)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>图片显示区</source>
        <translation>Picture area</translation>
    </message>
    <message>
        <source>获取模型信息</source>
        <translation>Model info</translation>
    </message>
    <message>
        <source>模型路径</source>
        <translation>Model file</translation>
    </message>
    <message>
        <source>请输入下发的模型名称(无须后缀),例如model_v1</source>
        <translation>Model name to send (no suffix), e.g. model_v1</translation>
    </message>
    <message>
        <source>模型升级</source>
        <translation>Upload model</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>test</source>
        <translation>test</translation>
    </message>
    <message>
        <source>心跳测试</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>获取版本号</source>
        <translation>Versions</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Take picture</translation>
    </message>
    <message>
        <source>App固件路径</source>
        <translation>App file</translation>
    </message>
    <message>
        <source>App固件升级</source>
        <translation>Upload app</translation>
    </message>
    <message>
        <source>Linux系统固件路径</source>
        <translation>System file</translation>
    </message>
    <message>
        <source>Linux系统固件升级</source>
        <translation>Upload system</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>查询与设置属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>摄像头设置</source>
        <translation>Camera settings</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>加热丝占空比</source>
        <translation>Heater duty cycle</translation>
    </message>
    <message>
        <source>摄像头安装位置</source>
        <translation>Installation attitude</translation>
    </message>
    <message>
        <source>陀螺仪抓图角度</source>
        <translation>Gyroscope capture angles</translation>
    </message>
    <message>
        <source>图片压缩率</source>
        <translation>Picture compression rate</translation>
    </message>
    <message>
        <source>重启摄像头</source>
        <translation>Reboot camera</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>查看排面图片</source>
        <translation>Shelf pictures</translation>
    </message>
    <message>
        <source>查看动销图片</source>
        <translation>Sales pictures</translation>
    </message>
    <message>
        <source>模拟开关门</source>
        <translation>Simulate door</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>通信监视</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>打开日志文件夹</source>
        <translation>Open log folder</translation>
    </message>
    <message>
        <source>工作目录</source>
        <translation>Working folder</translation>
    </message>
    <message>
        <source>当前从机地址:</source>
        <translation>Slave address:</translation>
    </message>
    <message>
        <source>摄像头测试-Vontrel v(</source>
        <translation>Camera test - Vontrel v(</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>功能(&amp;F)</source>
        <translation>&amp;Functions</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>打开或关闭串口</source>
        <translation>Opening or closing the port</translation>
    </message>
    <message>
        <source>%1 摄像头不支持此操作（它只支持获取版本号、拍照和升级）</source>
        <translation>The %1 camera does not support this (only versions, pictures and uploads)</translation>
    </message>
    <message>
        <source>正在设置，确定关闭串口？</source>
        <translation>A setting is being written. Close the port?</translation>
    </message>
    <message>
        <source>打开串口失败</source>
        <translation>Opening the port failed</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>应答 </source>
        <translation>Answered </translation>
    </message>
    <message>
        <source>无应答 </source>
        <translation>No answer </translation>
    </message>
    <message>
        <source>摄像头(地址 %1)未应答或拒绝</source>
        <translation>The camera (address %1) did not answer or refused</translation>
    </message>
    <message>
        <source>串口 %1 已断开</source>
        <translation>Port %1 disconnected</translation>
    </message>
    <message>
        <source>串口连接已断开</source>
        <translation>The serial link was lost</translation>
    </message>
    <message>
        <source>Linux系统固件</source>
        <translation>System firmware</translation>
    </message>
    <message>
        <source>App固件</source>
        <translation>App firmware</translation>
    </message>
    <message>
        <source>模型文件</source>
        <translation>Model file</translation>
    </message>
    <message>
        <source>确认重启</source>
        <translation>Confirm reboot</translation>
    </message>
    <message>
        <source>是否重启摄像头？</source>
        <translation>Reboot the camera?</translation>
    </message>
    <message>
        <source>重启摄像头…</source>
        <translation>Rebooting the camera…</translation>
    </message>
    <message>
        <source>重启摄像头成功，请稍等摄像头进行重启</source>
        <translation>Reboot sent; please wait while the camera restarts</translation>
    </message>
    <message>
        <source>摄像头重启失败</source>
        <translation>The camera did not reboot</translation>
    </message>
    <message>
        <source>确认初始化</source>
        <translation>Confirm factory reset</translation>
    </message>
    <message>
        <source>是否初始化摄像头？</source>
        <translation>Reset the camera to factory settings?</translation>
    </message>
    <message>
        <source>恢复出厂设置…</source>
        <translation>Factory reset…</translation>
    </message>
    <message>
        <source>初始化成功,请稍等10秒待摄像头初始化</source>
        <translation>Reset done; please wait 10 s while the camera initialises</translation>
    </message>
    <message>
        <source>初始化失败</source>
        <translation>Factory reset failed</translation>
    </message>
    <message>
        <source>初始化会把摄像头的全部设置（图片压缩率、加热丝占空比、陀螺仪抓图角度、方向与开关）恢复为出厂值，并删除摄像头上存储的全部图片。</source>
        <translation>A factory reset returns every setting of the camera (compression rate, heater duty cycle, gyroscope capture angles, direction and on/off) to its factory value and deletes every picture stored on the camera.</translation>
    </message>
    <message>
        <source>心跳测试…</source>
        <translation>Heartbeat…</translation>
    </message>
    <message>
        <source>。。。。</source>
        <translation>....</translation>
    </message>
    <message>
        <source>读取版本号…</source>
        <translation>Reading versions…</translation>
    </message>
    <message>
        <source>SDK版本:</source>
        <translation>SDK version:</translation>
    </message>
    <message>
        <source>
系统版本:</source>
        <translation>
System version:</translation>
    </message>
    <message>
        <source>
VT-APP版本:</source>
        <translation>
VT-APP version:</translation>
    </message>
    <message>
        <source>APP版本:</source>
        <translation>APP version:</translation>
    </message>
    <message>
        <source>读取模型信息…</source>
        <translation>Reading model info…</translation>
    </message>
    <message>
        <source>模型信息:</source>
        <translation>Model info:</translation>
    </message>
    <message>
        <source>获取图片 %1…</source>
        <translation>Fetching picture %1…</translation>
    </message>
    <message>
        <source>清除图片…</source>
        <translation>Clearing pictures…</translation>
    </message>
    <message>
        <source>拍照…</source>
        <translation>Taking picture…</translation>
    </message>
    <message>
        <source>读取图片列表…</source>
        <translation>Reading picture list…</translation>
    </message>
    <message>
        <source>拍照失败</source>
        <translation>Taking the picture failed</translation>
    </message>
    <message>
        <source>无法显示图片 %1</source>
        <translation>Cannot show picture %1</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>未选择%1文件</source>
        <translation>No %1 file chosen</translation>
    </message>
    <message>
        <source>打开app固件</source>
        <translation>Open app firmware</translation>
    </message>
    <message>
        <source>所有文件 (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>打开系统固件</source>
        <translation>Open system firmware</translation>
    </message>
    <message>
        <source>打开模型文件</source>
        <translation>Open model file</translation>
    </message>
    <message>
        <source>所有文件(*.*)</source>
        <translation>All files(*.*)</translation>
    </message>
    <message>
        <source>模型名称</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>停止升级并关闭？</source>
        <translation>Stop the upload and close?</translation>
    </message>
    <message>
        <source>
上传时间较长，确定升级？</source>
        <translation>
The upload takes a while. Start it?</translation>
    </message>
    <message>
        <source>升级中…</source>
        <translation>Uploading…</translation>
    </message>
    <message>
        <source>升级已完成，结果:失败！</source>
        <translation>Upload finished, result: failed! </translation>
    </message>
    <message>
        <source>升级已完成，结果:</source>
        <translation>Upload finished, result: </translation>
    </message>
    <message>
        <source>升级已取消，下次升级从已传部分继续</source>
        <translation>Upload cancelled; the next upload resumes where this one stopped</translation>
    </message>
    <message>
        <source>
串口连接已断开：已传 %1/%2 字节，下次升级从此处继续</source>
        <translation>
The serial link was lost: %1/%2 bytes sent; the next upload resumes from there</translation>
    </message>
    <message>
        <source>等待摄像头重启…</source>
        <translation>Waiting for the camera to restart…</translation>
    </message>
    <message>
        <source>等待摄像头重启… %1/%2</source>
        <translation>Waiting for the camera to restart… %1/%2</translation>
    </message>
    <message>
        <source>图片文件夹…</source>
        <translation>Picture folder…</translation>
    </message>
    <message>
        <source>打开图片文件夹</source>
        <translation>Open picture folder</translation>
    </message>
    <message>
        <source>生产测试</source>
        <translation>Production test</translation>
    </message>
    <message>
        <source>选择图片文件夹</source>
        <translation>Choose the picture folder</translation>
    </message>
    <message>
        <source>设置图片文件夹…</source>
        <translation>Set picture folder…</translation>
    </message>
    <message>
        <source>图片保存到 %1</source>
        <translation>Pictures go to %1</translation>
    </message>
    <message>
        <source>拍照会先清除摄像头上存储的全部图片，继续？</source>
        <translation>Taking a picture first deletes every picture stored on the camera. Go on?</translation>
    </message>
    <message>
        <source>不再提示</source>
        <translation>Do not ask again</translation>
    </message>
    <message>
        <source>正在停止升级，请稍候…</source>
        <translation>Stopping the upload, please wait…</translation>
    </message>
</context>
<context>
    <name>OperationNames</name>
    <message>
        <source>心跳</source>
        <translation>heartbeat</translation>
    </message>
    <message>
        <source>读取应用版本</source>
        <translation>read app version</translation>
    </message>
    <message>
        <source>读取系统版本</source>
        <translation>read system version</translation>
    </message>
    <message>
        <source>读取VT版本</source>
        <translation>read VT version</translation>
    </message>
    <message>
        <source>读取模型信息</source>
        <translation>read model info</translation>
    </message>
    <message>
        <source>读取序列号</source>
        <translation>read serial number</translation>
    </message>
    <message>
        <source>写入序列号</source>
        <translation>write serial number</translation>
    </message>
    <message>
        <source>读取设置</source>
        <translation>read setting</translation>
    </message>
    <message>
        <source>写入设置</source>
        <translation>write setting</translation>
    </message>
    <message>
        <source>开关门通知</source>
        <translation>door notice</translation>
    </message>
    <message>
        <source>重启</source>
        <translation>reboot</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>factory reset</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>take picture</translation>
    </message>
    <message>
        <source>读取图片列表</source>
        <translation>read picture list</translation>
    </message>
    <message>
        <source>获取图片</source>
        <translation>fetch picture</translation>
    </message>
    <message>
        <source>删除图片</source>
        <translation>delete picture</translation>
    </message>
    <message>
        <source>拍照 (V1)</source>
        <translation>take picture (V1)</translation>
    </message>
    <message>
        <source>读取图片列表 (V1)</source>
        <translation>read picture list (V1)</translation>
    </message>
    <message>
        <source>获取图片 (V1)</source>
        <translation>fetch picture (V1)</translation>
    </message>
    <message>
        <source>删除图片 (V1)</source>
        <translation>delete picture (V1)</translation>
    </message>
    <message>
        <source>获取图片 (Kolva)</source>
        <translation>fetch picture (Kolva)</translation>
    </message>
    <message>
        <source>读取属性 (Kolva)</source>
        <translation>read property (Kolva)</translation>
    </message>
    <message>
        <source>系统固件升级</source>
        <translation>system firmware upload</translation>
    </message>
    <message>
        <source>应用固件升级</source>
        <translation>app firmware upload</translation>
    </message>
    <message>
        <source>应用固件升级 (V1)</source>
        <translation>app firmware upload (V1)</translation>
    </message>
    <message>
        <source>模型文件升级</source>
        <translation>model file upload</translation>
    </message>
</context>
<context>
    <name>PicList</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>图片id</source>
        <translation>Picture id</translation>
    </message>
    <message>
        <source>触发方式</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>触发角度</source>
        <translation>Trigger angle</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>MD5</source>
        <translation>MD5</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除全部图片</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Take picture</translation>
    </message>
    <message>
        <source>刷新列表</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>PicListModel</name>
    <message>
        <source>项目:</source>
        <translation>Item:</translation>
    </message>
</context>
<context>
    <name>PicListV1</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>图片id</source>
        <translation>Picture id</translation>
    </message>
    <message>
        <source>actionid</source>
        <translation>actionid</translation>
    </message>
    <message>
        <source>触发方式</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>触发角度</source>
        <translation>Trigger angle</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>图片大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>MD5</source>
        <translation>MD5</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除全部图片</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Take picture</translation>
    </message>
    <message>
        <source>刷新列表</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>PicListV1Model</name>
    <message>
        <source>当前图片信息:</source>
        <translation>Picture:</translation>
    </message>
</context>
<context>
    <name>PicListWindow</name>
    <message>
        <source>确定删除全部图片？</source>
        <translation>Delete every picture?</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>读取图片列表…</source>
        <translation>Reading picture list…</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Take picture</translation>
    </message>
    <message>
        <source>拍照成功</source>
        <translation>Picture taken</translation>
    </message>
    <message>
        <source>拍照失败</source>
        <translation>Taking the picture failed</translation>
    </message>
    <message>
        <source>删除中…</source>
        <translation>Deleting…</translation>
    </message>
    <message>
        <source>查看排面图片</source>
        <translation>Shelf pictures</translation>
    </message>
    <message>
        <source>删除全部图片…</source>
        <translation>Deleting all pictures…</translation>
    </message>
    <message>
        <source>拍照中…</source>
        <translation>Taking picture…</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>确定删除图片 %1？</source>
        <translation>Delete picture %1?</translation>
    </message>
    <message>
        <source>获取图片 %1…</source>
        <translation>Fetching picture %1…</translation>
    </message>
</context>
<context>
    <name>PortChoice</name>
    <message>
        <source> — 系统串口</source>
        <translation> — system serial port</translation>
    </message>
    <message>
        <source> — 已断开</source>
        <translation> — disconnected</translation>
    </message>
    <message>
        <source>串口不存在</source>
        <translation>no such port</translation>
    </message>
    <message>
        <source>没有权限打开串口：请把用户加入设备所属的组（通常是 dialout），然后重新登录</source>
        <translation>no permission to open the port: add the user to the group of the device (usually dialout), then log in again</translation>
    </message>
    <message>
        <source>串口被其他程序占用</source>
        <translation>the port is in use by another program</translation>
    </message>
    <message>
        <source>拒绝访问，可能被其他程序占用</source>
        <translation>access denied; the port may be in use by another program</translation>
    </message>
</context>
<context>
    <name>ProductionTest</name>
    <message>
        <source>通过</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>不通过</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>error</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>生产测试</source>
        <translation>Production test</translation>
    </message>
    <message>
        <source>测试计划文件（TOML）</source>
        <translation>Test plan file (TOML)</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>步骤 / 测量</source>
        <translation>Step / measurement</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>限值</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>开始 (UTC)</source>
        <translation>Start (UTC)</translation>
    </message>
    <message>
        <source>计划</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>计划:</source>
        <translation>Plan:</translation>
    </message>
    <message>
        <source>操作员:</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>此摄像头的历史记录:</source>
        <translation>Earlier records of this camera:</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>The port is not open</translation>
    </message>
    <message>
        <source>计划是为型号 %1 写的，当前型号是 %2</source>
        <translation>The plan is written for the model %1, the model chosen is %2</translation>
    </message>
    <message>
        <source>无法创建记录目录 </source>
        <translation>Cannot make the record folder </translation>
    </message>
    <message>
        <source>测试中…</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>进行中…</source>
        <translation>Running…</translation>
    </message>
    <message>
        <source>无法显示图片</source>
        <translation>Cannot show the picture</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>记录未能写入结果数据库：%1</source>
        <translation>The record did not reach the results database: %1</translation>
    </message>
    <message>
        <source>结果数据库无法写入，记录已暂存：%1</source>
        <translation>The results database cannot be written; the record is spooled: %1</translation>
    </message>
</context>
<context>
    <name>SetCameraLocation</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>当前俯仰角</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>当前横滚角</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>当前偏航角</source>
        <translation>Yaw</translation>
    </message>
    <message>
        <source>当前加速度</source>
        <translation>Acceleration</translation>
    </message>
    <message>
        <source>摄像头安装位置窗口</source>
        <translation>Installation attitude</translation>
    </message>
    <message>
        <source>当前仰俯角:</source>
        <translation>Pitch:</translation>
    </message>
    <message>
        <source>当前横滚角:</source>
        <translation>Roll:</translation>
    </message>
    <message>
        <source>当前偏航角:</source>
        <translation>Yaw:</translation>
    </message>
    <message>
        <source>当前加速度:</source>
        <translation>Acceleration:</translation>
    </message>
    <message>
        <source>不支持,获取失败</source>
        <translation>not supported, reading failed</translation>
    </message>
</context>
<context>
    <name>SetCameraProtocol</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>从机地址设置(十六进制)</source>
        <translation>Slave address (hexadecimal)</translation>
    </message>
    <message>
        <source>0x</source>
        <translation>0x</translation>
    </message>
    <message>
        <source>摄像头选择</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>Pell</source>
        <translation>Pell</translation>
    </message>
    <message>
        <source>Orlo</source>
        <translation>Orlo</translation>
    </message>
    <message>
        <source>动销-静态</source>
        <translation>DX static</translation>
    </message>
    <message>
        <source>Kolva静态</source>
        <translation>Kolva static</translation>
    </message>
    <message>
        <source>动销-动态</source>
        <translation>DX dynamic</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>摄像头设置</source>
        <translation>Camera settings</translation>
    </message>
</context>
<context>
    <name>SetCaptureDegree</name>
    <message>
        <source>陀螺仪抓图角度窗口</source>
        <translation>Gyroscope capture angles</translation>
    </message>
    <message>
        <source>读取中…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>当前陀螺仪抓图角度:</source>
        <translation>Capture angles:</translation>
    </message>
    <message>
        <source>获取失败</source>
        <translation>reading failed</translation>
    </message>
    <message>
        <source>当前陀螺仪抓图方向:</source>
        <translation>Capture direction:</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Anticlockwise</translation>
    </message>
    <message>
        <source>当前陀螺仪开启状态:</source>
        <translation>Gyroscope state:</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>on</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>off</translation>
    </message>
    <message>
        <source>角度A</source>
        <translation>Angle A</translation>
    </message>
    <message>
        <source>角度B</source>
        <translation>Angle B</translation>
    </message>
    <message>
        <source>开始设置，请稍后...</source>
        <translation>Setting, please wait...</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>设置失败，请重试</source>
        <translation>Setting failed, please try again</translation>
    </message>
</context>
<context>
    <name>SetPicRate</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>请输入图片压缩率</source>
        <translation>Compression rate</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>当前压缩率</source>
        <translation>Compression rate</translation>
    </message>
    <message>
        <source>获取当前压缩率</source>
        <translation>Read compression rate</translation>
    </message>
    <message>
        <source>图片压缩率设置窗口</source>
        <translation>Picture compression rate</translation>
    </message>
    <message>
        <source>字符串为空,请填写后下发</source>
        <translation>Empty: fill it in, then send</translation>
    </message>
    <message>
        <source>开始设置图片压缩率:</source>
        <translation>Setting the compression rate:</translation>
    </message>
    <message>
        <source>设置图片压缩率失败，请重试</source>
        <translation>Setting the compression rate failed, please try again</translation>
    </message>
    <message>
        <source>设置中，倒计时:%1%2,请勿断电!</source>
        <translation>Setting, %1%2 left: do not cut the power!</translation>
    </message>
</context>
<context>
    <name>SetPwmHeat</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>当前加热丝占空比</source>
        <translation>Heater duty cycle</translation>
    </message>
    <message>
        <source>获取当前加热丝占空比</source>
        <translation>Read duty cycle</translation>
    </message>
    <message>
        <source>加热丝占空比设置窗口</source>
        <translation>Heater duty cycle</translation>
    </message>
    <message>
        <source>开始设置加热丝占空比:</source>
        <translation>Setting the heater duty cycle:</translation>
    </message>
    <message>
        <source>设置占空比失败，请重试</source>
        <translation>Setting the duty cycle failed, please try again</translation>
    </message>
    <message>
        <source>设置中，倒计时:%1%2,请勿断电!</source>
        <translation>Setting, %1%2 left: do not cut the power!</translation>
    </message>
</context>
<context>
    <name>SetSN</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>生成序列号</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>当前序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>获取当前SN号</source>
        <translation>Read SN</translation>
    </message>
    <message>
        <source>SN设置窗口</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>字符串为空,请填写SN后下发</source>
        <translation>Empty: fill in the SN, then send</translation>
    </message>
    <message>
        <source>开始设置SN:</source>
        <translation>Setting the SN:</translation>
    </message>
    <message>
        <source>设置SN失败，请重试</source>
        <translation>Setting the SN failed, please try again</translation>
    </message>
    <message>
        <source>SN设置中，倒计时:%1%2,请勿断电!</source>
        <translation>Setting the SN, %1%2 left: do not cut the power!</translation>
    </message>
    <message>
        <source>当前序列号:  </source>
        <translation>Serial number:  </translation>
    </message>
</context>
<context>
    <name>SetWithCountdown</name>
    <message>
        <source>开始设置，请稍后...</source>
        <translation>Setting, please wait...</translation>
    </message>
    <message>
        <source>秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>设置成功!</source>
        <translation>Set!</translation>
    </message>
    <message>
        <source>读取中…</source>
        <translation>Reading…</translation>
    </message>
</context>
<context>
    <name>TrafficMonitor</name>
    <message>
        <source>通信监视</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>只看错误</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>复制所选</source>
        <translation>Copy selected</translation>
    </message>
    <message>
        <source>完整字节</source>
        <translation>All bytes</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>全部方向</source>
        <translation>All directions</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>保存通信记录</source>
        <translation>Save traffic</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;CSV 文件 (*.csv)</source>
        <translation>Text files (*.txt);;CSV files (*.csv)</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>这一行的完整字节已不再保留（只保留最近的行）</source>
        <translation>The bytes of this line are no longer kept (only the latest lines are)</translation>
    </message>
    <message>
        <source>已丢弃较早的 %1 行（最多保留 %2 行）</source>
        <translation>%1 older lines dropped (%2 lines at most are kept)</translation>
    </message>
    <message>
        <source>监视跟不上，共丢失 %1 段数据</source>
        <translation>The monitor fell behind: %1 blocks of data lost</translation>
    </message>
    <message>
        <source>会话日志写入失败</source>
        <translation>Writing the session log failed</translation>
    </message>
    <message>
        <source>命令或操作</source>
        <translation>Command or operation</translation>
    </message>
    <message>
        <source> [只保留前 %1 字节]</source>
        <translation> [only the first %1 bytes kept]</translation>
    </message>
    <message>
        <source> [完整字节已不再保留]</source>
        <translation> [the full bytes are no longer kept]</translation>
    </message>
</context>
<context>
    <name>TrafficTap</name>
    <message>
        <source>串口已打开 %1 %2</source>
        <translation>Port opened %1 %2</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>监视跟不上，丢失 %1 段数据</source>
        <translation>The monitor fell behind: %1 blocks of data lost</translation>
    </message>
</context>
<context>
    <name>UnansweredWatch</name>
    <message>
        <source>请求</source>
        <translation>request</translation>
    </message>
    <message>
        <source>无应答 · %1 发出后摄像头没有应答</source>
        <translation>no answer · the camera did not answer %1</translation>
    </message>
</context>
<context>
    <name>WindowLayer</name>
    <message>
        <source>串口未打开</source>
        <translation>The port is not open</translation>
    </message>
    <message>
        <source>摄像头忙，请稍后再试</source>
        <translation>The camera is busy, please try again later</translation>
    </message>
    <message>
        <source>无法打开文件管理器，文件夹位于：</source>
        <translation>No file manager could be opened; the folder is:</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>接收图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source> %1/%2 字节  </source>
        <translation> %1/%2 bytes  </translation>
    </message>
    <message>
        <source>  剩余 %1 s</source>
        <translation>  %1 s left</translation>
    </message>
</context>
<context>
    <name>WorkingFolder</name>
    <message>
        <source>工作目录不可写，拍照和取回的图片无法保存：%1
请从可写的目录启动本工具。</source>
        <translation>The working folder cannot be written, pictures taken and fetched cannot be saved: %1
Please start the tool from a folder you can write to.</translation>
    </message>
</context>
</TS>
