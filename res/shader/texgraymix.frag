#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_rate;
uniform float u_gray;
uniform sampler2D u_src_tex;
void main() {
    vec4 blurred = texture2D(u_texture, v_texCoord);
    vec4 src = texture2D(u_src_tex, v_texCoord);
    vec4 c = mix(src, blurred, u_rate);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c.rgb, vec3(g), u_gray), c.a) * v_fragmentColor;
}
