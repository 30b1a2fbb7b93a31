// Training sample for the prediction caches: developer tooling with a packager
// connection, reload handling, log buffers and settings, written for this
// purpose.
package org.example.devtools

import android.app.AlertDialog
import android.content.Context
import android.content.SharedPreferences
import android.os.Handler
import android.os.Looper
import android.util.Log
import android.widget.Toast
import java.io.File
import java.text.SimpleDateFormat
import java.util.Date
import java.util.Locale
import java.util.concurrent.TimeUnit
import okhttp3.OkHttpClient
import okhttp3.Request
import okhttp3.Response
import okhttp3.WebSocket
import okhttp3.WebSocketListener
import org.json.JSONException
import org.json.JSONObject

public interface DevSupportManager {
  public val isEnabled: Boolean

  public fun handleReloadJS()

  public fun showDevOptionsDialog()

  public fun handleException(e: Exception)

  public fun addCustomDevOption(optionName: String, optionHandler: DevOptionHandler)
}

public fun interface DevOptionHandler {
  public fun onOptionSelected()
}

public class DevSettings(context: Context, private val listener: Listener?) : SharedPreferences.OnSharedPreferenceChangeListener {
  public interface Listener {
    public fun onInternalSettingsChanged()
  }

  private val preferences: SharedPreferences = context.getSharedPreferences("dev_settings", Context.MODE_PRIVATE)

  init {
    preferences.registerOnSharedPreferenceChangeListener(this)
  }

  public var isFpsDebugEnabled: Boolean
    get() = preferences.getBoolean(PREFS_FPS_DEBUG_KEY, false)
    set(enabled) {
      preferences.edit().putBoolean(PREFS_FPS_DEBUG_KEY, enabled).apply()
    }

  public var isJSDevModeEnabled: Boolean
    get() = preferences.getBoolean(PREFS_JS_DEV_MODE_DEBUG_KEY, true)
    set(value) = preferences.edit().putBoolean(PREFS_JS_DEV_MODE_DEBUG_KEY, value).apply()

  public var debugServerHost: String?
    get() = preferences.getString(PREFS_DEBUG_SERVER_HOST_KEY, null)?.takeIf(String::isNotEmpty)
    set(host) {
      preferences.edit().apply { if (host == null) remove(PREFS_DEBUG_SERVER_HOST_KEY) else putString(PREFS_DEBUG_SERVER_HOST_KEY, host) }.apply()
    }

  override fun onSharedPreferenceChanged(sharedPreferences: SharedPreferences, key: String?) {
    if (listener != null && key in setOf(PREFS_FPS_DEBUG_KEY, PREFS_JS_DEV_MODE_DEBUG_KEY, PREFS_DEBUG_SERVER_HOST_KEY)) {
      listener.onInternalSettingsChanged()
    }
  }

  private companion object {
    private const val PREFS_FPS_DEBUG_KEY = "fps_debug"
    private const val PREFS_JS_DEV_MODE_DEBUG_KEY = "js_dev_mode_debug"
    private const val PREFS_DEBUG_SERVER_HOST_KEY = "debug_http_host"
  }
}

public class PackagerConnection(
    private val host: String,
    private val handlers: Map<String, RequestHandler>,
    private val client: OkHttpClient =
        OkHttpClient.Builder().connectTimeout(10, TimeUnit.SECONDS).readTimeout(0, TimeUnit.MINUTES).build(),
) : WebSocketListener() {
  public interface RequestHandler {
    public fun onRequest(params: Any?, responder: Responder)

    public fun onNotification(params: Any?) {
      Log.w(TAG, "Unhandled notification: $params")
    }
  }

  public interface Responder {
    public fun respond(result: Any?)

    public fun error(error: Any?)
  }

  private var socket: WebSocket? = null
  private var closed = false
  private var suppressErrors = false
  private val handler = Handler(Looper.getMainLooper())

  public val url: String
    get() = "ws://$host/message?device=${android.os.Build.MODEL.replace(' ', '_')}&app=example"

  public fun connect() {
    check(!closed) { "Cannot connect a closed PackagerConnection" }
    val request = Request.Builder().url(url).build()
    client.newWebSocket(request, this)
  }

  public fun close() {
    closed = true
    socket?.close(1000, "End of session")
    socket = null
  }

  override fun onOpen(webSocket: WebSocket, response: Response) {
    socket = webSocket
    suppressErrors = false
  }

  override fun onMessage(webSocket: WebSocket, text: String) {
    try {
      val message = JSONObject(text)
      val version = message.optInt("version")
      if (version != PROTOCOL_VERSION) {
        Log.w(TAG, "Message with incompatible or missing version of protocol received: $version")
        return
      }
      val method = message.optString("method").ifEmpty { null } ?: run {
        Log.w(TAG, "No method provided")
        return
      }
      val id = message.opt("id")
      val params = message.opt("params")
      val handler = handlers[method]
      when {
        handler == null -> abort(id, "No handler for method '$method'")
        id == null -> handler.onNotification(params)
        else -> handler.onRequest(params, ResponderImpl(id))
      }
    } catch (e: JSONException) {
      Log.e(TAG, "Handling the message failed: $text", e)
    }
  }

  override fun onFailure(webSocket: WebSocket, t: Throwable, response: Response?) {
    if (!suppressErrors) {
      Log.w(TAG, "Error occurred, shutting down websocket connection: ${t.message}")
      suppressErrors = true
    }
    socket = null
    if (!closed) handler.postDelayed({ if (!closed) connect() }, RECONNECT_DELAY_MS)
  }

  override fun onClosed(webSocket: WebSocket, code: Int, reason: String) {
    socket = null
  }

  private fun abort(id: Any?, reason: String) {
    Log.e(TAG, "Handling the message failed with reason: $reason")
    id?.let { send(JSONObject().put("id", it).put("error", reason)) }
  }

  private fun send(message: JSONObject) {
    message.put("version", PROTOCOL_VERSION)
    socket?.send(message.toString()) ?: Log.w(TAG, "Dropped $message: not connected")
  }

  private inner class ResponderImpl(private val id: Any) : Responder {
    override fun respond(result: Any?) {
      send(JSONObject().put("id", id).put("result", result))
    }

    override fun error(error: Any?) {
      send(JSONObject().put("id", id).put("error", error))
    }
  }

  public companion object {
    private val TAG: String = PackagerConnection::class.java.simpleName
    public const val PROTOCOL_VERSION: Int = 2
    private const val RECONNECT_DELAY_MS = 2000L
  }
}

public class LogBuffer(private val capacity: Int = 500) {
  public enum class Level(public val tag: Char) {
    VERBOSE('V'),
    DEBUG('D'),
    INFO('I'),
    WARN('W'),
    ERROR('E');

    public fun atLeast(other: Level): Boolean = ordinal >= other.ordinal
  }

  public data class Entry(val time: Long, val level: Level, val tag: String, val message: String, val error: Throwable? = null) {
    public fun format(dateFormat: SimpleDateFormat): String = buildString {
      append(dateFormat.format(Date(time)))
      append(' ').append(level.tag).append('/').append(tag).append(": ").append(message)
      error?.let { append('\n').append(it.stackTraceToString().lineSequence().take(8).joinToString("\n")) }
    }
  }

  private val entries = ArrayDeque<Entry>(capacity)
  private val formatter = SimpleDateFormat("HH:mm:ss.SSS", Locale.US)

  @Synchronized
  public fun log(level: Level, tag: String, message: String, error: Throwable? = null) {
    if (entries.size == capacity) entries.removeFirst()
    entries.addLast(Entry(System.currentTimeMillis(), level, tag, message, error))
  }

  public fun d(tag: String, message: () -> String): Unit = log(Level.DEBUG, tag, message())

  public fun w(tag: String, message: String, error: Throwable? = null): Unit = log(Level.WARN, tag, message, error)

  @Synchronized
  public fun snapshot(minimum: Level = Level.VERBOSE, tagFilter: Regex? = null): List<Entry> =
      entries.filter { it.level.atLeast(minimum) && (tagFilter == null || tagFilter.containsMatchIn(it.tag)) }

  public fun dump(to: File, minimum: Level = Level.INFO) {
    to.bufferedWriter().use { writer ->
      for (entry in snapshot(minimum)) {
        writer.write(entry.format(formatter))
        writer.newLine()
      }
    }
  }
}

public open class SimpleDevSupportManager(
    private val context: Context,
    private val reload: () -> Unit,
    private val log: LogBuffer = LogBuffer(),
) : DevSupportManager {
  private val customOptions = LinkedHashMap<String, DevOptionHandler>()
  private var dialog: AlertDialog? = null
  private var lastException: Exception? = null

  override var isEnabled: Boolean = true
    protected set

  override fun handleReloadJS() {
    if (!isEnabled) return
    dialog?.dismiss()
    Toast.makeText(context, "Reloading…", Toast.LENGTH_SHORT).show()
    reload()
  }

  override fun addCustomDevOption(optionName: String, optionHandler: DevOptionHandler) {
    customOptions[optionName] = optionHandler
  }

  override fun showDevOptionsDialog() {
    if (dialog?.isShowing == true || !isEnabled) return
    val options = LinkedHashMap<String, DevOptionHandler>()
    options["Reload"] = DevOptionHandler { handleReloadJS() }
    options["Show last error"] = DevOptionHandler { lastException?.let { showError(it) } ?: Toast.makeText(context, "No errors", Toast.LENGTH_SHORT).show() }
    options.putAll(customOptions)
    val names = options.keys.toTypedArray()
    dialog =
        AlertDialog.Builder(context)
            .setTitle("Developer menu")
            .setItems(names) { _, which -> options[names[which]]?.onOptionSelected() }
            .setOnCancelListener { dialog = null }
            .create()
            .also { it.show() }
  }

  override fun handleException(e: Exception) {
    lastException = e
    log.log(LogBuffer.Level.ERROR, "DevSupport", e.message ?: e.javaClass.name, e)
    if (isEnabled) showError(e) else throw RuntimeException("Unhandled exception while dev support is off", e)
  }

  private fun showError(e: Exception) {
    val stack = e.stackTrace.take(10).joinToString("\n") { "  at ${it.className}.${it.methodName}(${it.fileName}:${it.lineNumber})" }
    AlertDialog.Builder(context).setTitle(e.javaClass.simpleName).setMessage("${e.message}\n\n$stack").setPositiveButton("Dismiss", null).show()
  }
}
