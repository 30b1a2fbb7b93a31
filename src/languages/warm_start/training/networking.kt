// Training sample for the prediction caches: a small networking layer with
// suspending calls, callbacks turned into coroutines, flows, channels and
// JSON building, written for this purpose.
package org.example.networking

import java.io.IOException
import java.net.HttpURLConnection
import java.net.URL
import java.util.concurrent.TimeUnit
import kotlin.coroutines.resume
import kotlin.coroutines.resumeWithException
import kotlinx.coroutines.CancellableContinuation
import kotlinx.coroutines.CoroutineExceptionHandler
import kotlinx.coroutines.CoroutineName
import kotlinx.coroutines.CoroutineScope
import kotlinx.coroutines.Dispatchers
import kotlinx.coroutines.ExperimentalCoroutinesApi
import kotlinx.coroutines.SupervisorJob
import kotlinx.coroutines.cancel
import kotlinx.coroutines.channels.BufferOverflow
import kotlinx.coroutines.channels.awaitClose
import kotlinx.coroutines.channels.produce
import kotlinx.coroutines.flow.Flow
import kotlinx.coroutines.flow.callbackFlow
import kotlinx.coroutines.flow.conflate
import kotlinx.coroutines.flow.debounce
import kotlinx.coroutines.flow.distinctUntilChanged
import kotlinx.coroutines.flow.flatMapLatest
import kotlinx.coroutines.flow.flowOf
import kotlinx.coroutines.flow.flowOn
import kotlinx.coroutines.flow.onEach
import kotlinx.coroutines.flow.retryWhen
import kotlinx.coroutines.suspendCancellableCoroutine
import kotlinx.coroutines.withTimeout
import org.json.JSONArray
import org.json.JSONObject

interface HttpCall {
  fun enqueue(callback: HttpCallback)

  fun cancel()
}

interface HttpCallback {
  fun onResponse(code: Int, headers: Map<String, String>, body: String)

  fun onFailure(error: IOException)
}

class HttpException(val code: Int, val body: String) : IOException("HTTP $code: ${body.take(200)}")

suspend fun HttpCall.await(): String = suspendCancellableCoroutine { continuation: CancellableContinuation<String> ->
  continuation.invokeOnCancellation { cancel() }
  enqueue(
      object : HttpCallback {
        override fun onResponse(code: Int, headers: Map<String, String>, body: String) {
          if (code in 200..299) continuation.resume(body) else continuation.resumeWithException(HttpException(code, body))
        }

        override fun onFailure(error: IOException) {
          if (!continuation.isCancelled) continuation.resumeWithException(error)
        }
      })
}

class JsonBuilder {
  private val obj = JSONObject()

  infix fun String.to(value: Any?) {
    obj.put(this, value ?: JSONObject.NULL)
  }

  fun obj(key: String, body: JsonBuilder.() -> Unit) {
    obj.put(key, JsonBuilder().apply(body).build())
  }

  fun array(key: String, vararg items: Any?) {
    obj.put(key, JSONArray(items.toList()))
  }

  fun build(): JSONObject = obj
}

fun json(body: JsonBuilder.() -> Unit): JSONObject = JsonBuilder().apply(body).build()

fun JSONObject.optStringOrNull(key: String): String? = if (isNull(key)) null else optString(key)

inline fun <T> JSONArray.mapObjects(transform: (JSONObject) -> T): List<T> = List(length()) { transform(getJSONObject(it)) }

data class Repo(val id: Long, val name: String, val stars: Int, val description: String?, val topics: List<String>) {
  companion object {
    fun from(json: JSONObject) =
        Repo(
            id = json.getLong("id"),
            name = json.getString("full_name"),
            stars = json.optInt("stargazers_count"),
            description = json.optStringOrNull("description"),
            topics = json.optJSONArray("topics")?.let { arr -> List(arr.length()) { arr.getString(it) } } ?: emptyList(),
        )
  }
}

class ApiClient(
    private val baseUrl: String,
    private val token: String? = null,
    private val timeoutMs: Long = TimeUnit.SECONDS.toMillis(15),
    private val open: (URL) -> HttpURLConnection = { it.openConnection() as HttpURLConnection },
) {
  private val scope = CoroutineScope(SupervisorJob() + Dispatchers.IO + CoroutineName("ApiClient"))

  suspend fun get(path: String, query: Map<String, Any?> = emptyMap()): String =
      withTimeout(timeoutMs) {
        val url = URL(baseUrl.trimEnd('/') + "/" + path.trimStart('/') + query.toQueryString())
        val connection = open(url)
        try {
          connection.requestMethod = "GET"
          connection.setRequestProperty("Accept", "application/json")
          token?.let { connection.setRequestProperty("Authorization", "Bearer $it") }
          val code = connection.responseCode
          val stream = if (code >= 400) connection.errorStream else connection.inputStream
          val body = stream?.bufferedReader()?.use { it.readText() }.orEmpty()
          if (code !in 200..299) throw HttpException(code, body)
          body
        } finally {
          connection.disconnect()
        }
      }

  suspend fun searchRepos(term: String, page: Int = 1): List<Repo> {
    val body = get("search/repositories", mapOf("q" to term, "page" to page, "per_page" to 30))
    return JSONObject(body).getJSONArray("items").mapObjects(Repo::from)
  }

  fun close() = scope.cancel("client closed")

  private fun Map<String, Any?>.toQueryString(): String =
      filterValues { it != null }
          .entries
          .joinToString("&", prefix = if (isEmpty()) "" else "?") { (k, v) -> "${k.encode()}=${v.toString().encode()}" }

  private fun String.encode(): String = java.net.URLEncoder.encode(this, "UTF-8")
}

@OptIn(ExperimentalCoroutinesApi::class, kotlinx.coroutines.FlowPreview::class)
class SearchController(private val client: ApiClient, queries: Flow<String>) {
  val results: Flow<Result<List<Repo>>> =
      queries
          .debounce(250)
          .distinctUntilChanged()
          .flatMapLatest { term ->
            if (term.length < 2) flowOf(Result.success(emptyList()))
            else
                kotlinx.coroutines.flow.flow { emit(Result.success(client.searchRepos(term))) }
                    .retryWhen { cause, attempt -> cause is IOException && cause !is HttpException && attempt < 3 }
                    .let { flow -> kotlinx.coroutines.flow.flow { flow.collect { emit(it) } } }
          }
          .flowOn(Dispatchers.IO)
          .conflate()
}

interface ConnectivityMonitor {
  fun register(listener: (online: Boolean) -> Unit): AutoCloseable
}

fun ConnectivityMonitor.states(): Flow<Boolean> = callbackFlow {
  val registration = register { online -> trySend(online) }
  awaitClose { registration.close() }
}

@OptIn(ExperimentalCoroutinesApi::class)
fun CoroutineScope.pages(client: ApiClient, term: String, maxPages: Int = 5) = produce(capacity = 2) {
  var page = 1
  while (page <= maxPages) {
    val repos = client.searchRepos(term, page)
    if (repos.isEmpty()) break
    send(repos)
    page++
  }
}

val loggingHandler = CoroutineExceptionHandler { context, error ->
  System.err.println("[${context[CoroutineName]?.name ?: "coroutine"}] failed: ${error.message}")
}

class RateLimiter(private val permitsPerSecond: Double, private val clock: () -> Long = System::nanoTime) {
  private var nextFreeNanos = 0L
  private val intervalNanos = (1_000_000_000 / permitsPerSecond).toLong()

  @Synchronized
  fun reserve(): Long {
    val now = clock()
    val wait = maxOf(0L, nextFreeNanos - now)
    nextFreeNanos = maxOf(now, nextFreeNanos) + intervalNanos
    return wait
  }

  suspend fun <T> throttled(block: suspend () -> T): T {
    val wait = reserve()
    if (wait > 0) kotlinx.coroutines.delay(wait / 1_000_000)
    return block()
  }
}

sealed interface DownloadState {
  data object Idle : DownloadState

  data class Progress(val bytes: Long, val total: Long?) : DownloadState {
    val fraction: Float?
      get() = total?.takeIf { it > 0 }?.let { bytes.toFloat() / it }
  }

  data class Done(val path: String) : DownloadState

  data class Failed(val reason: String, val retryable: Boolean) : DownloadState
}

fun DownloadState.describe(): String =
    when (this) {
      DownloadState.Idle -> "idle"
      is DownloadState.Progress -> fraction?.let { "${(it * 100).toInt()}%" } ?: "$bytes bytes"
      is DownloadState.Done -> "saved to $path"
      is DownloadState.Failed -> "failed: $reason" + if (retryable) " (will retry)" else ""
    }

fun progressFlow(chunks: List<Int>, total: Long?): Flow<DownloadState> =
    kotlinx.coroutines.flow
        .flow {
          var sum = 0L
          emit(DownloadState.Idle)
          for (chunk in chunks) {
            sum += chunk
            emit(DownloadState.Progress(sum, total))
          }
          emit(DownloadState.Done("/tmp/download.bin"))
        }
        .onEach { state -> if (state is DownloadState.Failed && !state.retryable) throw IOException(state.reason) }

val requestBody =
    json {
      "query" to "kotlin"
      "limit" to 20
      "cursor" to null
      obj("filters") {
        "language" to "Kotlin"
        "archived" to false
      }
      array("sort", "stars", "updated")
    }

val overflowPolicy = BufferOverflow.DROP_OLDEST
